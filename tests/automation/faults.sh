#!/usr/bin/env bash
# The monkey's mutation tests. orvalo_faults is the app with money faults compiled in
# (amount/fault_switches.h), switched on one at a time by ORVALO_FAULT. For each fault and each
# seed the monkey must fail within a fixed budget of events, with the check that shows that fault,
# and write a reproducer that fails the same way under orvalo_faults and passes under orvalo, the
# app without faults. Prints a table of the events the monkey needed, per fault and seed.
#   faults.sh ORVALO_FAULTS ORVALO [FAULT...]     (every fault when none is named)
# SEEDS (default "1 2 3 4 5 6") and JOBS (runs at once; default half the cores) may be set.
set -euo pipefail
faulty="$1" app="$2"
shift 2
read -r -a seeds <<<"${SEEDS:-1 2 3 4 5 6}"
jobs="${JOBS:-$((($(nproc) + 1) / 2))}"
budget=4000
# A leak shows only when a run ends, and any run that has added cash shows it: the monkey adds
# within a few hundred events (see the table), so a run of the whole budget would show no more.
declare -A budgets=([loader-cycle]=800)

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

# One fault with one seed. Writes, in $work/FAULT.SEED, the events needed and the failure found,
# or "-" and what went wrong.
catch() {
  local fault="$1" seed="$2" at="$work/$1.$2"
  local reproducer="$at.yaml"
  local events="${budgets[$fault]:-$budget}"
  miss() { printf -- '-\n%s\n' "$1" >"$at"; cat "$at.err" >>"$at" 2>/dev/null || true; }
  if ORVALO_FAULT="$fault" "$faulty" monkey --events "$events" --seed "$seed" --shrink-attempts 0 \
    --reproducer "$reproducer" >/dev/null 2>"$at.err"; then
    miss "$events events passed every check"
    return
  fi
  # "monkey: seed S: after N events: FAILURE"
  local found failure events
  found="$(grep -m1 '^monkey: seed ' "$at.err" || true)"
  failure="${found#*events: }"
  events="${found#*after }"
  events="${events%% events*}"
  [[ "$failure" == "${shows[$fault]}"* ]] || { miss "the monkey found another failure:"; return; }
  if ORVALO_FAULT="$fault" "$faulty" flow "$reproducer" >/dev/null 2>"$at.err"; then
    miss "the reproducer passes"
    return
  fi
  # A leak shows when the replay's app ends, in the leak checker's report; the rest at a check.
  local shown="assertInvariants: $failure"
  [[ "$failure" == leaked:* ]] && shown="ERROR: LeakSanitizer"
  grep -qF "$shown" "$at.err" || { miss "the reproducer fails otherwise:"; return; }
  if ! "$app" flow "$reproducer" >/dev/null 2>"$at.err"; then
    miss "the reproducer fails without the fault too:"
    return
  fi
  printf '%s\n%s\n' "$events" "$failure" >"$at"
}

running=0
for fault in "$@"; do
  for seed in "${seeds[@]}"; do
    catch "$fault" "$seed" &
    if ((++running >= jobs)); then
      wait -n
      ((running--))
    fi
  done
done
wait

failed=0
printf 'faults: events the monkey needed, within %s (%s for a leak):\n  %-24s' "$budget" "${budgets[loader-cycle]}" "fault \\ seed"
printf ' %6s' "${seeds[@]}"
echo
for fault in "$@"; do
  printf '  %-24s' "$fault"
  for seed in "${seeds[@]}"; do printf ' %6s' "$(head -1 "$work/$fault.$seed")"; done
  echo
done
for fault in "$@"; do
  for seed in "${seeds[@]}"; do
    if [[ "$(head -1 "$work/$fault.$seed")" == - ]]; then
      echo "faults: $fault, seed $seed: $(tail -n +2 "$work/$fault.$seed")" >&2
      failed=1
    fi
  done
  [[ "$(head -1 "$work/$fault.${seeds[0]}")" == - ]] ||
    echo "faults: $fault: $(sed -n 2p "$work/$fault.${seeds[0]}") (seed ${seeds[0]})"
done
exit "$failed"
