# Build settings: values the program carries but that belong to the build, not to the code.
set(LINSUAN_PROGRAM_VERSION "2.35" CACHE STRING "Program version shown to the user")
set(LINSUAN_DATABASE_VERSION "2.35" CACHE STRING "Version the formula database must carry")
# 31 characters: 7 CJK characters and 24 ASCII letters and digits. Override for a release build.
set(LINSUAN_DATABASE_PASSWORD "霖算暴雨强度库Lx7Qm2Vr9Tb4Kw8Zn3Hp6Jd5" CACHE STRING
    "Page-cipher password of the formula database")
set(LINSUAN_WEB_ADDRESS "www.linsuan.invalid" CACHE STRING "Maker's web address")
set(LINSUAN_CITY_LIST_ADDRESS "https://www.linsuan.invalid/cities.html" CACHE STRING
    "Maker's page that lists the cities of the formula collection")
set(LINSUAN_DISCUSSION_GROUP_ADDRESS "https://qm.qq.invalid/" CACHE STRING
    "Invitation link of the maker's discussion group")
set(LINSUAN_UPDATE_HOST "update.linsuan.invalid" CACHE STRING "Host of the update service")
set(LINSUAN_SHARE_HOST "share.linsuan.invalid" CACHE STRING "Host of the formula sharing endpoint")
set(LINSUAN_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Ed25519 public key (hex) that signs update packages; empty disables updates")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
