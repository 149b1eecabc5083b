# Sourced by the Windows scripts: QT is Qt 6 for MinGW-w64. QV_MINGW_QT
# wins; else the shared toolchains folder beside the checkout, then the
# workplace's own.
qv_repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [[ -n ${QV_MINGW_QT:-} ]]; then
  QT=$(realpath -m "$QV_MINGW_QT")
elif [[ -d $qv_repo_root/../shared/toolchains/qt6-mingw ]]; then
  QT=$(realpath -m "$qv_repo_root/../shared/toolchains/qt6-mingw")
else
  QT=/work/shared/toolchains/qt6-mingw
fi
