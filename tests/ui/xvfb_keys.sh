#!/usr/bin/env bash
# The keys' widget test on a real X display, where Qt reads the X11 keyboard
# scheme: there a line edit takes Ctrl+E (and Ctrl+K, Ctrl+U) for itself, which
# the offscreen platform's scheme does not.
# Usage: xvfb_keys.sh GRAPH_KEYS_TEST
source "$(dirname "$0")/../script_head.sh"  # strict mode, $work; start_xvfb, on_exit
test_program=$1
start_xvfb
QT_QPA_PLATFORM=xcb "$test_program" --gtest_shuffle --gtest_brief=1
