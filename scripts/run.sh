#!/usr/bin/env bash
# Builds Tallisk.exe and starts it under Wine against a sample registry.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
scripts/build.sh
exec python3 scripts/run_tool.py
