#!/usr/bin/env bash
# The include-order check on small trees: an include of a later library, a
# source in no library and a header name used twice fail; includes of the
# own and of earlier libraries pass. Each tree carries the project's own
# CMakeLists.txt, whose library order the check reads, unless a case gives
# its own; a tree whose order is missing or unreadable fails with status 2.
set -u
check=${1:?usage: check_include_order_test.sh <check-include-order>}
order="$(dirname "$check")/../CMakeLists.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0

# run <name> <expected exit> <file:content>... ('rm:<file>' removes a file)
run() {
  local name=$1 want=$2
  shift 2
  local tree="$work/$name"
  mkdir -p "$tree"
  git -C "$tree" init -q
  cp "$order" "$tree/CMakeLists.txt"
  for spec in "$@"; do
    local f=${spec%%:*} text=${spec#*:}
    if [ "$f" = rm ]; then
      rm -f "${tree:?}/$text"
      continue
    fi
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
  'program/MdimoraApp.cpp:#include "MdimoraWnd.h"\n#include "HTTPServer.h"\n#include "HttpCallback.h"' \
  'mainwnd/home/MdimoraWnd.h:#pragma once' \
  'net/httpd/HTTPServer.h:#include "LTypes.h"' \
  'homemodel/UserPage.h:#include "MPageDlg.h"' \
  'pages/automation/SequencePage.cpp:#include "UserPage.h"\n#include "ScreenSaverDlg.h"' \
  'remote/HttpCallback.h:#include "MdimoraWnd.h"'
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
  'remote/HttpCallback.h:#pragma once' \
  'net/httpd/HttpServer.cpp:#include "HttpCallback.h"'
run model_includes_a_page 1 \
  'pages/automation/SequencePage.h:#pragma once' \
  'homemodel/UserPage.cpp:#include "SequencePage.h"'
run source_in_no_library 1 \
  'CMakeLists.txt:set(VANTOR_LIBRARY_ORDER\n  platform:platform/\n  pages_common:pages/common/)' \
  'pages/Stray.cpp:int i;'
# The order itself: gone, unreadable or malformed, the check fails instead of
# passing every include.
run order_missing 2 \
  'CMakeLists.txt:project(vantor CXX)' \
  'pages/system/Page.cpp:int i;'
run no_cmakelists 2 \
  'rm:CMakeLists.txt' \
  'pages/system/Page.cpp:int i;'
run order_entry_without_folder 2 \
  'CMakeLists.txt:set(VANTOR_LIBRARY_ORDER\n  platform:platform/\n  pages\n)' \
  'pages/system/Page.cpp:int i;'
run order_names_a_library_twice 2 \
  'CMakeLists.txt:set(VANTOR_LIBRARY_ORDER platform:platform/ app:app/ platform:MFW/)' \
  'app/A.cpp:int i;'
run header_name_twice 1 \
  'pages/system/Common.h:#pragma once' \
  'pages/devices/Common.h:#pragma once'
exit $fails
