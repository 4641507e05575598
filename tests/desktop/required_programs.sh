# Sourced by the desktop scripts. Without a program they need they stop with the skip
# status 77, naming what is missing; under CI, which installs them all, they fail.
require_programs() {
  local missing=() program
  for program in "$@"; do command -v "$program" >/dev/null 2>&1 || missing+=("$program"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ -n "${CI:-}" ]; then
    echo "missing: ${missing[*]} (CI installs it)"
    exit 1
  fi
  echo "missing: ${missing[*]} (test not run)"
  exit 77
}
