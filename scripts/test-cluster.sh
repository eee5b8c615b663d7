#!/usr/bin/env bash
# Runs a plan on a real Slurm cluster made on this machine and checks that the union of the array
# tasks' outputs is byte for byte what one machine writes with one job, also after one task was
# cancelled mid-run and submitted again.
#
# Installs slurm-wlm, munge and jq when they are missing (the packages stay installed), starts a
# munged, a slurmctld and two slurmd (two node entries on this one host) with a key, a
# configuration and state of their own in a temporary folder, and always stops them and removes
# that folder at the end, also on failure and Ctrl-C. Needs root (SlurmUser=root).
# Usage: scripts/test-cluster.sh [KESTRANE_RESIZE]   (default: build-test/bin/kestrane-resize,
#        which is built, with its worker only, when it is missing)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
repo="$PWD"

say() { echo "test-cluster.sh: $*"; }
step() { echo "test-cluster.sh: == $*"; }
fail() {
    echo "test-cluster.sh: FAILED: $*" >&2
    exit 1
}

if [ "$(id -u)" -ne 0 ]; then
    echo "test-cluster.sh: starts Slurm's daemons as root: run it as root" >&2
    exit 2
fi

# ---------------------------------------------------------------------------------------------
step "packages"
missing=()
for package in slurm-wlm munge jq; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # The packages would start the machine's own munged and Slurm daemons: Debian's policy hook
    # keeps them stopped while they are installed (unless the machine has a policy of its own).
    policy=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        policy=/usr/sbin/policy-rc.d
        trap 'rm -f /usr/sbin/policy-rc.d' EXIT
        printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod 755 "$policy"
    fi
    installed=1
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
        { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } ||
        installed=0
    if [ -n "$policy" ]; then
        rm -f "$policy"
        trap - EXIT
    fi
    [ "$installed" -eq 1 ] || fail "apt-get install ${missing[*]}"
fi
say "slurm $(slurmd -V | awk '{print $2}'), munge $(munged -V 2>&1 | awk '{print $1}' | head -1)"

# ---------------------------------------------------------------------------------------------
step "kestrane-resize"
if [ $# -ge 1 ]; then
    program="$(realpath "$1")"
else
    program="$repo/build-test/bin/kestrane-resize"
    if [ ! -x "$program" ] || [ ! -x "$repo/build-test/bin/kestrane-worker" ]; then
        if [ ! -f build-test/CMakeCache.txt ]; then
            cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON \
                -DBUILD_FUZZERS=ON -DBUILD_GUI=ON >/dev/null || fail "cmake configure"
        fi
        cmake --build build-test --target kestrane-resize kestrane-worker -j2 ||
            fail "building kestrane-resize"
    fi
fi
[ -x "$program" ] || fail "no program at $program"
help="$("$program" --help 2>&1)"
[[ "$help" == *--plan-out* ]] || fail "$program has no --plan-out"
say "$program"

# ---------------------------------------------------------------------------------------------
work="$(mktemp -d /tmp/kestrane-cluster.XXXXXX)"
chmod 755 "$work"
daemons_started=0
# The long steps run in the background while the script waits for them: a signal then reaches
# the script at once (a program in the foreground that handles Ctrl-C itself would keep bash from
# acting on it), and the cleanup stops the step.
current=""
in_background() {
    "$@" &
    current=$!
    local status=0
    wait "$current" || status=$?
    current=""
    return "$status"
}
stop_cluster() {
    [ "$daemons_started" -eq 1 ] || return 0
    # Jobs first (their processes belong to the slurmd), then the daemons, each by its pid file.
    scancel --quiet --user=root 2>/dev/null
    for _ in $(seq 40); do
        [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
        sleep 0.5
    done
    local pidfile pid pids=()
    for pidfile in "$work"/run/slurmd-*.pid "$work/run/slurmctld.pid" "$work/run/munged.pid"; do
        [ -f "$pidfile" ] || continue
        pid="$(cat "$pidfile")"
        [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && pids+=("$pid")
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 40); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -KILL "$pid" 2>/dev/null
    done
    daemons_started=0
}
cleanup() {
    local status=$?
    if [ -n "$current" ]; then
        kill -TERM "$current" 2>/dev/null
        wait "$current" 2>/dev/null
    fi
    stop_cluster
    if [ "$status" -ne 0 ] && [ -d "$work/logs" ]; then
        for log in "$work"/logs/*; do
            [ -f "$log" ] || continue
            echo "--- $log" >&2
            tail -n 30 "$log" >&2
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Every program run of this test keeps its journal and trash in the test's own home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache"
export KESTRANE_RESIZE="$program"
mkdir -p "$HOME" "$work/run" "$work/state" "$work/spool" "$work/logs"

# ---------------------------------------------------------------------------------------------
step "starting munged, slurmctld and two slurmd"
# A key of our own and a socket of our own: the machine's munge (if any) is left alone.
head -c 1024 /dev/urandom >"$work/run/munge.key"
chmod 600 "$work/run/munge.key"
daemons_started=1
munged --force --key-file="$work/run/munge.key" --socket="$work/run/munge.socket" \
    --pid-file="$work/run/munged.pid" --log-file="$work/logs/munged.log" \
    --seed-file="$work/run/munged.seed" || fail "munged did not start"

host="$(hostname -s)"
node_line="$(slurmd -C | head -1)"
node_hardware="${node_line#NodeName=* }"
[ -n "$node_hardware" ] || fail "slurmd -C gave no node description"
# The daemons change folder: every path is absolute. Two node entries on one host, each with
# this machine's CPUs and memory, told apart by their port (slurmd -N picks the entry), so an
# array job really spreads over two slurmd.
export SLURM_CONF="$work/run/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=kestrane-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=16817
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/run/munge.socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool/%n
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd-%n.pid
SlurmctldLogFile=$work/logs/slurmctld.log
SlurmdLogFile=$work/logs/slurmd-%n.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
KillWait=10
NodeName=$host NodeAddr=127.0.0.1 Port=16818 $node_hardware State=UNKNOWN
NodeName=$host-b NodeHostname=$host NodeAddr=127.0.0.1 Port=16819 $node_hardware State=UNKNOWN
PartitionName=test Nodes=$host,$host-b Default=YES MaxTime=INFINITE State=UP
EOF
mkdir -p "$work/spool/$host" "$work/spool/$host-b"
slurmctld -f "$SLURM_CONF" || fail "slurmctld did not start"
slurmd -f "$SLURM_CONF" -N "$host" || fail "slurmd ($host) did not start"
slurmd -f "$SLURM_CONF" -N "$host-b" || fail "slurmd ($host-b) did not start"

# The nodes register with the controller within seconds.
idle=""
for _ in $(seq 120); do
    idle="$(sinfo -h -N -t idle -o %N 2>/dev/null | sort -u | tr '\n' ' ')"
    [ "$idle" = "$host $host-b " ] && break
    sleep 0.5
done
sinfo -N
case "$idle" in
"$host $host-b ") say "two nodes idle: $idle" ;;
*"$host "*)
    say "only $host came up; the second slurmd did not register (see its log), going on with one"
    scontrol update NodeName="$host-b" State=DOWN Reason="did not register" ;;
*) fail "no node became idle" ;;
esac

# ---------------------------------------------------------------------------------------------
step "making a folder tree of images"
tree="$work/Photo archive"
mkdir -p "$tree/Shoot A/raw exports" "$tree/Shoot B/Day 1" "$tree/Shoot B/Day 2" "$tree/Products"
# A smooth random picture, enlarged to camera size: every file is a different crop of it.
vips gaussnoise "$work/r.v" 1500 1000 --mean 128 --sigma 60 >/dev/null &&
    vips gaussnoise "$work/g.v" 1500 1000 --mean 110 --sigma 50 >/dev/null &&
    vips gaussnoise "$work/b.v" 1500 1000 --mean 90 --sigma 40 >/dev/null &&
    vips bandjoin "$work/r.v $work/g.v $work/b.v" "$work/rgb.v" >/dev/null &&
    vips gaussblur "$work/rgb.v" "$work/blur.v" 1.5 >/dev/null &&
    vips cast "$work/blur.v" "$work/cast.v" uchar >/dev/null &&
    vips copy "$work/cast.v" "$work/base.v" --interpretation srgb >/dev/null &&
    vips resize "$work/base.v" "$work/big.v" 4 >/dev/null ||
    fail "vips makes the base picture"
rm -f "$work"/{r,g,b,rgb,blur,cast,base}.v
made=0
# image PATH WIDTH HEIGHT [SAVE_OPTIONS]: a crop of WIDTH x HEIGHT at an offset that changes from
# one file to the next.
image() {
    local left=$(((made * 211) % (6000 - $2 + 1))) top=$(((made * 137) % (4000 - $3 + 1)))
    vips crop "$work/big.v" "$tree/$1${4:-}" "$left" "$top" "$2" "$3" >/dev/null ||
        fail "vips writes $1"
    made=$((made + 1))
}
for i in 1 2 3 4 5 6 7 8; do
    image "Shoot A/IMG 000$i.jpg" $((6000 - i * 300)) $((4000 - i * 200)) "[Q=90]"
done
image "Shoot A/raw exports/IMG 0009.tif" 1600 1200
image "Shoot A/raw exports/IMG 0010.tif" 1200 1600 "[compression=lzw]"
for i in 1 2 3 4 5 6 7 8; do
    if [ $((i % 3)) -eq 0 ]; then
        image "Shoot B/Day 1/IMG 200$i.jpg" 1600 2400 "[Q=85]"
    else
        image "Shoot B/Day 1/IMG 200$i.jpg" 2400 1600 "[Q=85]"
    fi
done
for i in 1 2 3 4 5 6; do image "Shoot B/Day 2/scan $i.png" 1200 800; done
for i in 1 2 3 4; do image "Shoot B/Day 2/web $i.webp" 1000 750 "[Q=80]"; done
for i in 1 2 3 4 5 6; do image "Products/item-$i.jpg" 800 800 "[Q=92]"; done
# Both become "label 1.jpg": the second in run order takes a number.
image "Products/label 1.png" 640 480
image "Products/label 1.jpg" 640 480 "[Q=90]"
image "Products/ünïcode näme.jpg" 900 600
image "cover.jpg" 3000 2000 "[Q=88]"
rm -f "$work/big.v"
count="$(find "$tree" -type f | wc -l)"
say "$count images in $(find "$tree" -mindepth 1 -type d | wc -l) folders, $(du -sh "$tree" | cut -f1)"

options=(--size 1024 --format jpeg --quality 82)
# A file that is already in the destination: the plan must number the output that would take it.
taken="Shoot B/Day 1/IMG 2001.jpg"
seed_destination() {
    mkdir -p "$(dirname "$1/$taken")"
    echo "not an image, and never to be replaced" >"$1/$taken"
}

# ---------------------------------------------------------------------------------------------
step "one machine, one job: the reference"
seed_destination "$work/reference"
in_background "$program" --jobs 1 "${options[@]}" -o "$work/reference" "$tree" \
    >"$work/logs/reference.log" 2>&1 ||
    fail "the one-machine run (log: reference.log)"
say "$(find "$work/reference" -type f | wc -l) files, with the one that was there before"

# digests DIR: "sha256  relative path" of every file below DIR, sorted.
digests() {
    (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum)
}
# planned_outputs PLAN [K N]: the absolute paths of the outputs that the plan writes (those of
# shard K of N when given), one a line. The first line of a plan is its header; an output that a
# later one of the run supersedes is not written.
planned_outputs() {
    jq -r --argjson k "${2:-1}" --argjson n "${3:-1}" \
        'select(has("position") and .position >= $k and ((.position - $k) % $n) == 0)
         | .outputs[] | select(.superseded != true) | .file' "$1"
}
# temporaries_in DIR: the temporary files (".kst-...") found below DIR, which a run makes beside
# each output and moves into place when complete.
temporaries_in() {
    find "$1" -name '.kst-*' -print
}
# noted_temporaries PLAN: every temporary file that the tasks noted in their records before they
# made it, as "K-of-N<TAB>path", one a line.
noted_temporaries() {
    local records
    for records in "$1.done"/*; do
        [ -f "$records" ] || continue
        jq -r --arg share "$(basename "$records")" \
            'select(has("temporary")) | [$share, .temporary] | @tsv' "$records" ||
            fail "the records $records are not readable"
    done
}
# check_temporaries NAME DEST PLAN: the temporary files the tasks noted lay beside a planned
# output, named after their task's share, and none of them is left; no task made a folder of its
# own for them.
check_temporaries() {
    local name="$1" dest="$2" plan="$3" share temporary noted=0
    planned_outputs "$plan" | sed 's|/[^/]*$||' | sort -u >"$work/output-folders.txt"
    while IFS=$'\t' read -r share temporary; do
        noted=$((noted + 1))
        [[ "$(basename "$temporary")" == ".kst-$share-"* ]] ||
            fail "$name: the temporary file $temporary of share $share is not named after it"
        grep -qxF "$(dirname "$temporary")" "$work/output-folders.txt" ||
            fail "$name: the temporary file $temporary is not in the folder of a planned output"
        [ ! -e "$temporary" ] || fail "$name: the temporary file $temporary was left"
    done < <(noted_temporaries "$plan")
    [ "$noted" -ge "$count" ] ||
        fail "$name: the records note $noted temporary files for $count outputs"
    local folders
    folders="$(find "$dest" "$(dirname "$plan")" -name '.kestrane-partial*' -print)"
    [ -z "$folders" ] || fail "$name: a task made a folder for its files in progress: $folders"
}
# check_destination NAME DEST PLAN: nothing missing, duplicated, partial or unplanned, and every
# byte the same as the reference's.
check_destination() {
    local name="$1" dest="$2" plan="$3"
    local temporaries
    temporaries="$(temporaries_in "$dest")"
    [ -z "$temporaries" ] || fail "$name: temporary files left: $temporaries"
    check_temporaries "$name" "$dest" "$plan"
    planned_outputs "$plan" | sort >"$work/planned.txt" || fail "$name: cannot read $plan"
    [ -z "$(uniq -d "$work/planned.txt")" ] ||
        fail "$name: the plan names an output twice: $(uniq -d "$work/planned.txt")"
    ! grep -qxF "$dest/$taken" "$work/planned.txt" ||
        fail "$name: the plan writes $taken, which was taken before the run"
    [ "$(wc -l <"$work/planned.txt")" -eq "$count" ] ||
        fail "$name: the plan has $(wc -l <"$work/planned.txt") outputs for $count images"
    # Outputs are absolute in the plan; the files present, with the seeded one, must be exactly them.
    { echo "$dest/$taken" && cat "$work/planned.txt"; } | sort >"$work/expected.txt"
    find "$dest" -type f | sort >"$work/present.txt"
    if ! diff -u "$work/expected.txt" "$work/present.txt" >"$work/presence.diff"; then
        cat "$work/presence.diff" >&2
        fail "$name: the files present are not the planned ones (- missing, + unplanned)"
    fi
    if ! diff -u <(digests "$work/reference") <(digests "$dest") >"$work/bytes.diff"; then
        cat "$work/bytes.diff" >&2
        fail "$name: the outputs differ from the one-machine run"
    fi
    say "ok: $name: every planned output present once, none partial, byte-identical to the" \
        "one-machine run ($count outputs)"
}
# merged NAME EXPECTED_STATUS REPORT...: runs --merge-reports over the tasks' summaries, which
# must end with EXPECTED_STATUS, and leaves the merged JSON summary in $work/merged.json.
merged() {
    local name="$1" expected="$2" status=0
    shift 2
    "$program" --merge-reports "$@" >"$work/merged.txt" 2>&1
    sed 's/^/  /' "$work/merged.txt"
    "$program" --merge-reports --json "$@" >"$work/merged.json" 2>/dev/null || status=$?
    [ "$status" -eq "$expected" ] ||
        fail "$name: --merge-reports ended with status $status, not $expected"
}
# totals FIELDS: the merged summary's numbers, tab-separated, of jq expressions.
totals() {
    jq -r "[$1] | @tsv" "$work/merged.json" || fail "the merged summary is not readable"
}
# latest_reports PLAN: of each shard's summaries, the one of its last attempt (highest job id).
latest_reports() {
    local shard
    for shard in $(seq 4); do
        find "$1.reports" -name "$shard-of-4.job-*.json" |
            sed 's/.*\.job-\([0-9]*\)\.json$/\1 &/' | sort -n | tail -1 | cut -d' ' -f2-
    done
}
# submit SBATCH_OPTION... -- PLAN N: the array script, one CPU a task; prints the job id.
submit() {
    local sbatch_options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        sbatch_options+=("$1")
        shift
    done
    shift
    sbatch --parsable --chdir="$work" --output="$work/logs/%x-%A_%a.out" --cpus-per-task=1 \
        "${sbatch_options[@]}" "$repo/deploy/slurm/kestrane-array.sh" "$@"
}

# ---------------------------------------------------------------------------------------------
step "round 1: a plan, an array job of 4 tasks"
seed_destination "$work/out1"
in_background "$program" "${options[@]}" -o "$work/out1" --plan-out "$work/round1.plan" "$tree" \
    >"$work/logs/plan1.log" 2>&1 || fail "--plan-out (log: plan1.log)"
[ -z "$(find "$work/out1" -type f ! -path "$work/out1/$taken")" ] ||
    fail "making the plan wrote files into the destination"
say "plan: $(($(wc -l <"$work/round1.plan") - 1)) entries, $(wc -c <"$work/round1.plan") bytes"
in_background submit --array=1-4 --wait --job-name=round1 -- "$work/round1.plan" 4 \
    >"$work/job.id" || fail "the array job failed (sbatch --wait: status $?)"
job="$(cut -d';' -f1 "$work/job.id")"
say "job $job ended"
left="$(squeue -h -j "$job" 2>/dev/null)"
[ -z "$left" ] || fail "job $job still queued after sbatch --wait: $left"
grep -h "on " "$work"/logs/round1-*.out | sed 's/^/  /'
check_destination "round 1" "$work/out1" "$work/round1.plan"
merged "round 1" 0 "$work/round1.plan.reports"/*.json
[ "$(totals '(.written | length), (.written | map(.file) | unique | length), (.failed | length),
    (.done_before | length), (.retried | length), .cancelled_tasks')" = "$count	$count	0	0	0	0" ] ||
    fail "round 1: the merged summary does not count $count outputs written once, none failed"
say "ok: round 1: the tasks' summaries count $count outputs written once each, none failed"

# ---------------------------------------------------------------------------------------------
step "round 2: task 2 cancelled mid-run, then submitted again"
seed_destination "$work/out2"
in_background "$program" "${options[@]}" -o "$work/out2" --plan-out "$work/round2.plan" "$tree" \
    >"$work/logs/plan2.log" 2>&1 || fail "--plan-out (log: plan2.log)"
planned_outputs "$work/round2.plan" 2 4 >"$work/shard2.txt"
shard_size="$(wc -l <"$work/shard2.txt")"
job="$(submit --array=1-4 --job-name=round2 -- "$work/round2.plan" 4)" || fail "sbatch"
job="${job%%;*}"
say "job $job submitted; waiting for task 2 to run and write its first output"
# written_by_shard2: how many of task 2's planned outputs exist.
written_by_shard2() {
    local n=0 output
    while IFS= read -r output; do
        [ -f "$output" ] && n=$((n + 1))
    done <"$work/shard2.txt"
    echo "$n"
}
cancelled=0
for _ in $(seq 1200); do
    state="$(squeue -h -j "${job}_2" -o %T 2>/dev/null)"
    if [ "$state" = RUNNING ] && [ "$(written_by_shard2)" -ge 1 ]; then
        scancel "${job}_2" || fail "scancel ${job}_2"
        cancelled=1
        break
    fi
    # Task 2 ended before it could be caught (its summary exists, or the whole job is gone).
    if [ -z "$state" ] && { compgen -G "$work/round2.plan.reports/2-of-4.*.json" >/dev/null ||
        [ -z "$(squeue -h -j "$job" -o %i 2>/dev/null)" ]; }; then
        break
    fi
    sleep 0.1
done
[ "$cancelled" -eq 1 ] || fail "task 2 could not be cancelled while it was running"
for _ in $(seq 1200); do
    [ -z "$(squeue -h -j "$job" -o %i 2>/dev/null)" ] && break
    sleep 0.25
done
[ -z "$(squeue -h -j "$job" -o %i 2>/dev/null)" ] || fail "job $job did not end"
done_before="$(written_by_shard2)"
say "task ${job}_2 cancelled with $done_before of its $shard_size outputs written"
# The files being written when the cancel came are removed by the task as it stops.
temporaries="$(temporaries_in "$work/out2")"
[ -z "$temporaries" ] || fail "the cancelled task left files being written: $temporaries"
noted_temporaries "$work/round2.plan" | grep -c "^2-of-4	" >"$work/noted.txt"
[ "$(cat "$work/noted.txt")" -ge "$done_before" ] ||
    fail "the cancelled task noted $(cat "$work/noted.txt") temporary files in its records" \
        "for $done_before outputs written"
if [ "$done_before" -ge "$shard_size" ]; then
    say "note: task 2 had written everything before the cancel reached it;" \
        "the resubmission still has to skip all of it"
fi
in_background submit --array=2 --wait --job-name=round2-again -- "$work/round2.plan" 4 \
    >"$work/job.id" || fail "the resubmitted task 2 failed (sbatch --wait: status $?)"
again="$(cut -d';' -f1 "$work/job.id")"
say "task 2 resubmitted as job $again and ended"
grep -h "on \|ended" "$work"/logs/round2*.out | sed 's/^/  /'
check_destination "round 2" "$work/out2" "$work/round2.plan"
# Every attempt's summary: the cancelled attempt counts as a cancelled task, and the file it was
# converting when it was stopped (if the cancel came in the middle of one) is not a failure of the
# run, because the resubmitted task wrote it: it is listed apart, as retried. No output was
# written twice.
attempts=()
for report in "$work/round2.plan.reports"/2-of-4.job-*.json; do
    attempts+=("$(jq -r '.started_ns' "$report")	$report")
done
[ ${#attempts[@]} -eq 2 ] || fail "round 2: ${#attempts[@]} summaries of task 2, not 2"
first="$(printf '%s\n' "${attempts[@]}" | sort -n | head -1 | cut -f2-)"
second="$(printf '%s\n' "${attempts[@]}" | sort -n | tail -1 | cut -f2-)"
[ "$first" != "$second" ] && [ "$(jq -r .cancelled "$first")" = true ] &&
    [ "$(jq -r .cancelled "$second")" = false ] ||
    fail "round 2: task 2's summaries do not show the cancelled attempt starting first"
# Its failures name their output; each is one that the resubmitted task wrote.
jq -r '.failed[] | .file // "(no file)"' "$first" | sort >"$work/cancelled-failures.txt"
jq -r '.written[].file' "$second" | sort >"$work/written-again.txt"
[ -z "$(comm -23 "$work/cancelled-failures.txt" "$work/written-again.txt")" ] ||
    fail "round 2: the cancelled attempt failed outputs that the resubmitted task did not write:" \
        "$(comm -23 "$work/cancelled-failures.txt" "$work/written-again.txt")"
retried="$(wc -l <"$work/cancelled-failures.txt")"
# The outputs found written before carry the source the plan has for them.
jq -r 'select(has("position")) | .source as $s | .outputs[] | select(.superseded != true)
    | [.file, $s] | @tsv' "$work/round2.plan" | sort >"$work/plan-sources.txt"
jq -r '.done_before[] | [.file, .source] | @tsv' "$second" | sort >"$work/done-before.txt"
[ "$(wc -l <"$work/done-before.txt")" -eq "$done_before" ] &&
    [ -z "$(comm -23 "$work/done-before.txt" "$work/plan-sources.txt")" ] ||
    fail "round 2: the resubmitted task does not list the $done_before outputs written before" \
        "with their planned sources"
LC_ALL=C.UTF-8 LANGUAGE='' merged "round 2, every attempt" 0 "$work/round2.plan.reports"/*.json
grep -q " 0 failed, $retried failed and written when run again, 1 cancelled tasks" \
    "$work/merged.txt" || fail "round 2: the totals line does not say so"
[ "$(totals '(.written | length), (.written | map(.file) | unique | length), (.failed | length),
    (.retried | map(.file) | sort | join("|")), .cancelled_tasks, (.done_before | length)')" = \
    "$count	$count	0	$(paste -sd'|' "$work/cancelled-failures.txt")	1	$done_before" ] ||
    fail "round 2: over every attempt, the outputs were not written exactly once each, the" \
        "cancelled attempt's file in progress is not listed as retried, or the resubmitted task" \
        "did not count the $done_before outputs of the cancelled one as written before"
say "ok: round 2: over every attempt each of the $count outputs was written once, none failed;" \
    "$retried in progress at the cancel listed as retried; $done_before written before the" \
    "cancel were skipped by the resubmitted task"
# The last attempt of each shard: the run as a whole is complete and failed nowhere.
mapfile -t last < <(latest_reports "$work/round2.plan")
merged "round 2, last attempts" 0 "${last[@]}"
[ "$(totals '([.written[].file, .done_before[].file] | unique | length), (.failed | length),
    (.retried | length), .cancelled_tasks')" = "$count	0	0	0" ] ||
    fail "round 2: the last attempts do not account for every output without a failure"
say "ok: round 2: the last attempts of the 4 shards account for all $count outputs, none failed"

say "every step passed"
