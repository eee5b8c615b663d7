#!/usr/bin/env bash
# One task of a Slurm array job that converts a Kestrane plan: task K of N converts the plan's
# entries at positions K, K+N, K+2N... with as many jobs as Slurm gave it CPUs, and leaves its
# JSON summary in PLAN.reports/. A task that is cancelled, killed or fails can be submitted again
# for its index alone: it skips what an earlier attempt finished.
#
# Usage: sbatch --array=1-N [--cpus-per-task=C] kestrane-array.sh PLAN N
#   again for one index:  sbatch --array=K kestrane-array.sh PLAN N
# N is given, not taken from Slurm: an array resubmitted for one index counts one task.
# The plan, the sources and the destination must be on storage that every node sees, at the
# same paths. KESTRANE_RESIZE names the program when it is not on PATH (sbatch passes the
# submitting shell's environment on by default).
#SBATCH --job-name=kestrane
#SBATCH --cpus-per-task=1
#SBATCH --output=kestrane-%A_%a.out
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: sbatch --array=1-N kestrane-array.sh PLAN N" >&2
    exit 2
fi
plan="$1"
count="$2"
task="${SLURM_ARRAY_TASK_ID:-}"
if [ -z "$task" ]; then
    echo "kestrane-array.sh: not an array task: submit it with sbatch --array=1-$count" >&2
    exit 2
fi
if ! [[ "$count" =~ ^[1-9][0-9]*$ ]] || [ "$task" -lt 1 ] || [ "$task" -gt "$count" ]; then
    echo "kestrane-array.sh: task $task is not one of 1 to \"$count\"" >&2
    exit 2
fi
program="${KESTRANE_RESIZE:-kestrane-resize}"
jobs="${SLURM_CPUS_PER_TASK:-1}"

# One summary per attempt (the job id differs each time), written under a temporary name and
# renamed when complete, so a report that exists is whole.
reports="$plan.reports"
mkdir -p "$reports" || exit 1
report="$reports/$task-of-$count.job-${SLURM_JOB_ID:-0}.json"
echo "kestrane-array.sh: shard $task/$count of $plan, $jobs jobs, on ${SLURMD_NODENAME:-$(hostname)}"

# Slurm's cancel sends SIGTERM to every process of the task; the program then stops, removes its
# unfinished files and still prints its summary, which is kept.
"$program" --plan "$plan" --shard "$task/$count" --jobs "$jobs" --json >"$report.tmp" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT
status=0
wait "$child" || status=$?
# wait returns early when a trapped signal arrives: wait again for the program's own end.
while kill -0 "$child" 2>/dev/null; do
    wait "$child"
    status=$?
done
mv -f "$report.tmp" "$report"
echo "kestrane-array.sh: shard $task/$count ended with status $status; summary $report"
exit "$status"
