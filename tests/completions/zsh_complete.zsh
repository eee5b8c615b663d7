#!/usr/bin/zsh -f
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the completions an interactive zsh offers for LINE (the cursor at its end), one a line,
# as they would be inserted, with the completion functions of FOLDER loaded, then each line the
# completion printed on stderr.
# Usage: zsh_complete.zsh FOLDER LINE
zmodload zsh/zpty || exit 77
zpty shell zsh -f -i
zpty -w shell "PROMPT='>'; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell 'unsetopt beep prompt_sp; unset zle_bracketed_paste'
zpty -w shell 'zstyle ":completion:*" list-grouped false; zstyle ":completion:*" insert-tab false'
# Each match is printed as it is added, and a mark when the completion ends.
zpty -w shell 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a added; builtin compadd -A added "$@"
    local match; for match in $added; do print -r -- "<MATCH>$match</MATCH>"; done
    builtin compadd "$@"
}'
zpty -w shell 'completion-ended() { print -r -- "<ENDED>" }; comppostfuncs=(completion-ended)'
# What the completion prints on stderr is shown after the matches (the line editor writes to the
# terminal itself).
errors=$(mktemp)
zpty -w shell "exec 2>${(q)errors}"
zpty -w shell "print '<READY>'"
# The echo of the command, then its output.
zpty -r shell line '*<READY>*'
zpty -r shell line '*<READY>*'
zpty -w -n shell "$2"$'\t'
zpty -r shell output '*<ENDED>*'
zpty -d shell
print -r -- ${output//<\/MATCH>/$'\n'} | sed -n 's/.*<MATCH>//p' | sort -u
sed 's/^/stderr: /' $errors
rm -f $errors
