#!/usr/bin/env bash
# Usage: scripts/run.sh [--events N] [provider id ...]
# Runs the module under Wine with the stand-in host, driver and machine. Only JSON goes to stdout.
source "$(dirname "$0")/common.sh"

run_windows_program standin_host --stand-in-machine "$@"
