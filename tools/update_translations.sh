#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings translations/qelta_en.ts up to date with the texts in src/ and lists the texts that
# still need their English. Then fill those in (Qt Linguist, or replace
# <translation type="unfinished"></translation> by <translation>English</translation>) and
# run the "translations" test: ctest -R translations.
#
#   tools/update_translations.sh            lupdate found in /usr/lib/qt6/bin or on PATH
#   LUPDATE=/path/to/lupdate tools/update_translations.sh
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec cmake ${LUPDATE:+"-DLUPDATE=$LUPDATE"} -P "$top/tools/translations.cmake"
