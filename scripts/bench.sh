#!/usr/bin/env bash
# Measures the shipped DLL, and fails where a figure is over its limit. Needs an idle machine.
source "$(dirname "$0")/common.sh"

run_windows_program bench
