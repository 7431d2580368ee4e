#!/usr/bin/env bash
# The monkey's mutation tests. orvalo_faults is the app with money faults compiled in
# (amount/fault_switches.h), switched on one at a time by ORVALO_FAULT. For each fault the monkey
# must fail within a fixed budget of events, with the check that shows that fault, and write a
# reproducer that fails the same way under orvalo_faults and passes under orvalo, the app without
# faults. Prints, per fault, the events the monkey needed.
#   faults.sh ORVALO_FAULTS ORVALO [FAULT...]     (every fault when none is named)
set -euo pipefail
faulty="$1" app="$2"
shift 2
seed=3
budget=4000

# The first words of the failure that shows each fault.
declare -A shows=(
  [add-lost]="money: the balance is"
  [add-doubled]="money: the balance is"
  [cash-out-debited-twice]="money: the balance is"
  [fee-wrong-size]="fee: shows"
  [net-deposit-wrong]="deposited: shows"
  [home-whole-dollars]="home: the balance row shows"
  [tab-icon-stale]="home: the tab icon shows"
  [popup-debits-again]="money: the balance is"
  [keypad-third-digit]="keypad: it shows"
  [loader-cycle]="leaked: memory allocated in"
)

listed="$(ORVALO_FAULT=list "$faulty")"
for fault in $listed; do
  [[ -n "${shows[$fault]:-}" ]] || { echo "faults: $fault has no expected failure here" >&2; exit 1; }
done
(($# > 0)) || set -- $listed

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
for fault in "$@"; do
  reproducer="$work/$fault.yaml"
  if ORVALO_FAULT="$fault" "$faulty" monkey --events "$budget" --seed "$seed" --shrink-attempts 0 \
    --reproducer "$reproducer" >"$work/out" 2>"$work/err"; then
    echo "faults: $fault: $budget events passed every check" >&2
    failed=1
    continue
  fi
  # "monkey: seed S: after N events: FAILURE"
  found="$(grep -m1 '^monkey: seed ' "$work/err" || true)"
  failure="${found#*events: }"
  events="${found#*after }"
  events="${events%% events*}"
  if [[ "$failure" != "${shows[$fault]}"* ]]; then
    echo "faults: $fault: the monkey found another failure:" >&2
    cat "$work/err" >&2
    failed=1
    continue
  fi
  if ORVALO_FAULT="$fault" "$faulty" flow "$reproducer" >/dev/null 2>"$work/replay"; then
    echo "faults: $fault: the reproducer passes" >&2
    failed=1
    continue
  fi
  # A leak shows when the replay's app ends, in the leak checker's report; the rest at a check.
  shown="assertInvariants: $failure"
  [[ "$failure" == leaked:* ]] && shown="ERROR: LeakSanitizer"
  if ! grep -qF "$shown" "$work/replay"; then
    echo "faults: $fault: the reproducer fails otherwise:" >&2
    cat "$work/replay" >&2
    failed=1
    continue
  fi
  if ! "$app" flow "$reproducer" >/dev/null 2>"$work/clean"; then
    echo "faults: $fault: the reproducer fails without the fault too:" >&2
    cat "$work/clean" >&2
    failed=1
    continue
  fi
  echo "faults: $fault: caught after $events events: $failure"
done
exit "$failed"
