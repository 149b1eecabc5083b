#!/usr/bin/env bash
# The whole test suite under ThreadSanitizer, in build-tsan. CI does not run
# it (a third full build); run it after touching threads or locks. Arguments
# go to ctest, e.g. bash scripts/tsan.sh -R 'promotions_|app_beklesinu'.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
exec bash scripts/sanitize.sh thread "$@"
