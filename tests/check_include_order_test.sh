#!/usr/bin/env bash
# The include-order check on small trees: an include of a later library, a
# source in no library and a header name used twice fail; includes of the
# own and of earlier libraries pass.
set -u
check=${1:?usage: check_include_order_test.sh <check-include-order>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# run <name> <expected exit> <file:content>...
run() {
  local name=$1 want=$2
  shift 2
  local tree="$work/$name"
  mkdir -p "$tree"
  git -C "$tree" init -q
  for spec in "$@"; do
    local f=${spec%%:*} text=${spec#*:}
    mkdir -p "$tree/$(dirname "$f")"
    printf '%b\n' "$text" >"$tree/$f"
  done
  local out rc
  out=$(python3 "$check" "$tree" 2>&1)
  rc=$?
  if [ "$rc" != "$want" ]; then
    echo "FAIL $name: exit $rc, expected $want"
    echo "$out"
    fails=1
  else
    echo "ok   $name"
  fi
}

run downward 0 \
  'platform/LTypes.h:#pragma once' \
  'app/MdimoraAppData.h:#include "LTypes.h"' \
  'pages/common/MPageDlg.h:#include "MdimoraAppData.h"' \
  'pages/system/ScreenSaverDlg.cpp:#include "MPageDlg.h"\n#include "ScreenSaverDlg.h"\n#include <vector>' \
  'pages/system/ScreenSaverDlg.h:#pragma once' \
  'mainwnd/home/MdimoraWnd.cpp:#include "ScreenSaverDlg.h"\n#include "MdimoraAppData.h"' \
  'app/MdimoraApp.cpp:#include "MdimoraWnd.h"\n#include "HTTPServer.h"' \
  'mainwnd/home/MdimoraWnd.h:#pragma once' \
  'net/httpd/HTTPServer.h:#include "LTypes.h"'
run page_includes_main_window 1 \
  'mainwnd/home/MdimoraWnd.h:#pragma once' \
  'pages/system/ScreenSaverDlg.cpp:#include "MdimoraWnd.h"'
run app_includes_a_page 1 \
  'pages/system/ScreenSaverDlg.h:#pragma once' \
  'app/MdimoraAppData.cpp:  #  include "ScreenSaverDlg.h"'
run engine_includes_the_data_model 1 \
  'app/MdimoraAppData.h:#pragma once' \
  'automation/sequencer/MSequencer.cpp:#include "MdimoraAppData.h"'
run network_core_includes_the_callback 1 \
  'net/callback/HttpCallback.h:#pragma once' \
  'net/httpd/HttpServer.cpp:#include "HttpCallback.h"'
run source_in_no_library 1 \
  'pages/Stray.cpp:int i;'
run header_name_twice 1 \
  'pages/system/Common.h:#pragma once' \
  'pages/devices/Common.h:#pragma once'
exit $fails
