#!/usr/bin/perl
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program named by KESTRANE_MAN_PROGRAM with the given option (help2man calls this
# script with --help and --version) and lays its --help out in the shapes help2man recognises,
# without changing a word of it:
#   - a second usage line ("       kestrane-resize --undo [JOURNAL]") becomes an "or:" line, so
#     that both go into SYNOPSIS;
#   - an option written two ways on consecutive lines ("--strip gps" and "--strip=gps") becomes
#     one entry, instead of two entries that share one description cut in half;
#   - the "Exit status:" paragraph becomes a section of its own;
#   - each example under "Examples:" (joined with its "\" continuation line) is marked as a
#     command, so that it is set on a line of its own.
use strict;
use warnings;

my $program = $ENV{KESTRANE_MAN_PROGRAM};
die "KESTRANE_MAN_PROGRAM is not set\n" unless $program;
my $output = do {
    open(my $pipe, '-|', $program, @ARGV) or die "cannot run $program: $!\n";
    local $/;
    <$pipe>;
};
$output = '' unless defined $output;
unless (@ARGV && $ARGV[0] eq '--help') {
    print $output;
    exit 0;
}

my @lines = split /\n/, $output, -1;
my ($name) = $lines[0] =~ /^Usage:\s+\S*?([^\/\s]+)\s/;
my $column = 0;    # where option descriptions start
my $examples = 0;
my @result;
for (my $i = 0; $i < @lines; ++$i) {
    my $line = $lines[$i];
    if ($name && $i > 0 && @result == $i && $line =~ /^\s+(\S*\/)?\Q$name\E(\s.*)?$/
        && $result[-1] =~ /^(Usage:|\s+or:)/) {
        $line =~ s/^\s+/  or:  /;
        push @result, $line;
        next;
    }
    if ($line =~ /^(  (-\S+(?:, -\S+)*(?: \S+)?)\s+)\S/) {
        $column = length $1;
        # "--opt VALUE" followed by "--opt=VALUE": one option, two spellings.
        my ($option, $value) = $2 =~ /^(--[\w-]+) (\S+)$/;
        if ($option && $i + 1 < @lines
            && $lines[$i + 1] =~ /^  \Q$option\E=\Q$value\E(\s+)(\S.*)$/) {
            my $description = substr($line, $column);
            push @result, "  $option $value, $option=$value";
            push @result, (' ' x $column) . $description;
            push @result, (' ' x $column) . $2;
            ++$i;
            next;
        }
    }
    if ($line =~ /^Exit status:\s+(\S.*)$/) {
        push @result, '*Exit status*', $1;
        next;
    }
    if ($line =~ /^Examples:\s*$/) {
        $examples = 1;
        push @result, $line;
        next;
    }
    if ($examples && $line =~ /^(\s+)(\S.*)$/) {
        my ($indent, $command) = ($1, $2);
        while ($command =~ /\s*\\$/ && $i + 1 < @lines && $lines[$i + 1] =~ /^\s+(\S.*)$/) {
            my $next = $1;
            $command =~ s/\s*\\$/ $next/;
            ++$i;
        }
        push @result, "$indent\$ $command";
        next;
    }
    $examples = 0 if $line =~ /^\S/;
    push @result, $line;
}
print join("\n", @result);
