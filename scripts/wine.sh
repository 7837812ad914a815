#!/usr/bin/env bash
# Runs a Windows program in the project's own Wine prefix.
source "$(dirname "$0")/common.sh"
exec wine "$@"
