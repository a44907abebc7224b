#pragma once
// The session the keystroke benchmarks share: the shipped catalogue (no custom files) at 北京,
// and the window's inputs for a calculation type and a material (the type's default material
// when none is named).
#include "engine/calc_fields.h"
#include "session/calc_session.h"

#include <QTemporaryDir>
#include <memory>

class BenchSession {
public:
  QTemporaryDir dir; // the executable's folder, without custom files
  std::unique_ptr<CalcSession> session;
  QList<PipeRow> pipes;

  BenchSession() {
    CalcSession::Sources sources;
    sources.exeFolder = dir.path();
    sources.measure = [](const QString &text) { return int(text.size()) * 7; };
    session = std::make_unique<CalcSession>(sources);
    session->openOrThrow();
    pipes = session->database().pipes();
    session->listCity(QStringLiteral("北京"), QStringLiteral("北京"), false);
  }

  CalcInputs inputs(CalcType type, const QString &material) const {
    CalcInputs in = defaultInputs(type);
    in.pipeMaterial =
        material.isEmpty() ? pipes[defaultMaterialPosition(type) - 1].pipeName : material;
    in.calcByInner = true;
    in.btn_HengGuanPoDuCaption = slopeCaption(type, material.contains(QStringLiteral("沟")));
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    return in;
  }
};
