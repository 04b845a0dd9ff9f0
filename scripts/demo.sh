#!/usr/bin/env bash
# The main job: sets up the machine, builds the flavour that Wine runs here, then runs the mail client stand-in
# under Xvfb with Corvidex, Pickwire and the real full-text library (the stand-in where its sources are absent) on a
# copy of the sample store (samples/store):
# indexes every folder, searches the index with corvidex-search, sends the first hit to Pickwire, then searches in
# the search window corvidex-finder and opens its first hit, and prints what happened. Screenshots of the progress
# dialog, of the client after each selection and of the search window go to out/demo/.
# Usage: scripts/demo.sh [--word WORD] [--messages N] [--out DIR]   (--messages: a generated store of N messages)
set -euo pipefail
source "$(dirname "$0")/wine-job.sh"
python3 "$root/tools/demo/main_job.py" "$@"
