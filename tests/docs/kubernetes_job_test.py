#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Kubernetes Indexed Job of deploy/ is a valid Job whose counts agree, and its pod's script,
run as a pod of each index would run it (with a stand-in kestrane-resize), converts the right
shard and keeps its summary, also when the conversion fails.
Usage: kubernetes_job_test.py INDEXED_JOB_YAML"""
import os
import subprocess
import sys
import tempfile

import yaml

failures = 0


def check(condition, message):
    global failures
    if not condition:
        print("FAIL: " + message)
        failures += 1


with open(sys.argv[1], encoding="utf-8") as file:
    job = yaml.safe_load(file)
check(job.get("apiVersion") == "batch/v1" and job.get("kind") == "Job", "not a batch/v1 Job")
spec = job["spec"]
check(spec.get("completionMode") == "Indexed", "completionMode is not Indexed")
container = spec["template"]["spec"]["containers"][0]
environment = {item["name"]: item["value"] for item in container.get("env", [])}
shards = int(environment["SHARDS"])
check(spec.get("completions") == shards, "completions differ from SHARDS")
check(1 <= spec.get("parallelism", 0) <= shards, "parallelism is not 1 to SHARDS")
check(spec["template"]["spec"].get("restartPolicy") in ("Never", "OnFailure"),
      "an Indexed Job's pods need restartPolicy Never or OnFailure")
mounts = {mount["name"]: mount["mountPath"] for mount in container.get("volumeMounts", [])}
check(environment["PLAN"].startswith(mounts.get("archive", "?") + "/"),
      "the plan is not on the shared volume")
command = container["command"] + container["args"]
check(command[:2] == ["/bin/sh", "-c"], "the pod does not run a shell script")

with tempfile.TemporaryDirectory() as work:
    # A stand-in that records its arguments, prints a summary and exits with $STATUS.
    bin_dir = os.path.join(work, "bin")
    os.mkdir(bin_dir)
    stand_in = os.path.join(bin_dir, "kestrane-resize")
    with open(stand_in, "w", encoding="utf-8") as file:
        file.write('#!/bin/sh\nprintf "%s\\n" "$@" > "$ARGUMENTS"\n'
                   'echo "{\\"summary\\": true}"\nexit "$STATUS"\n')
    os.chmod(stand_in, 0o755)
    plan = os.path.join(work, "run.plan")
    for index, status in ((0, 0), (shards - 1, 1)):
        arguments = os.path.join(work, "arguments-%d" % index)
        pod = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"], PLAN=plan,
                   SHARDS=str(shards), JOB_COMPLETION_INDEX=str(index),
                   HOSTNAME="kestrane-%d-abcde" % index, ARGUMENTS=arguments,
                   STATUS=str(status))
        ended = subprocess.run(command, env=pod, check=False)
        shard = "%d/%d" % (index + 1, shards)
        check(ended.returncode == status,
              "index %d: the pod ended with %d, the program with %d"
              % (index, ended.returncode, status))
        with open(arguments, encoding="utf-8") as file:
            given = file.read().split("\n")[:-1]
        check(given[:4] == ["--plan", plan, "--shard", shard],
              "index %d: the program was given %s" % (index, given))
        check("--json" in given, "index %d: no --json summary asked for" % index)
        report = os.path.join(plan + ".reports", "%d-of-%d.kestrane-%d-abcde.json"
                              % (index + 1, shards, index))
        check(os.path.isfile(report) and not os.path.exists(report + ".tmp"),
              "index %d: the summary is not at %s" % (index, report))

if failures:
    sys.exit(1)
print("the Indexed Job converts shard I+1 of %d in the pod of index I" % shards)
