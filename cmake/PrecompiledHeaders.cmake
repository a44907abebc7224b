# Precompiled headers: the Qt headers (and a few standard ones) that most files of a layer include,
# parsed once per target instead of once per file. Each list holds only headers the layer may use,
# so the include guards of the core and the render layer still stop a forbidden include.
# LINSUAN_PCH=OFF compiles without them (every file must then carry its own includes, which the
# sanitizer build checks, since it compiles without them).
#
#   linsuan_precompile(<target> LAYER core|render|widgets [TEST])
option(LINSUAN_PCH "Precompile the Qt headers most files include" ON)

set(LINSUAN_PCH_CORE <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
                     <QtCore/QObject> <QtCore/QByteArray> <QtCore/QFile> <QtCore/QDir>
                     <QtCore/QFileInfo> <QtCore/QVariant> <cmath> <functional> <memory> <optional>
                     <algorithm>)
set(LINSUAN_PCH_RENDER <QtGui/QFont> <QtGui/QFontMetricsF> <QtGui/QImage> <QtGui/QPainter>)
set(LINSUAN_PCH_WIDGETS <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMessageBox>
                        <QtWidgets/QPushButton> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
                        <QtWidgets/QComboBox> <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout>
                        <QtWidgets/QCheckBox>)

function(linsuan_precompile target)
  if(NOT LINSUAN_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST" "LAYER" "")
  set(headers ${LINSUAN_PCH_CORE})
  if(arg_LAYER STREQUAL "render" OR arg_LAYER STREQUAL "widgets")
    list(APPEND headers ${LINSUAN_PCH_RENDER})
  endif()
  if(arg_LAYER STREQUAL "widgets")
    list(APPEND headers ${LINSUAN_PCH_WIDGETS})
  endif()
  if(arg_TEST)
    list(APPEND headers <QtTest/QTest> <QtCore/QTemporaryDir>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

