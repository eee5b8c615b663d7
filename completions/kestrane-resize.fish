# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for kestrane-resize.

# The saved presets, from the program itself; nothing when it is missing or fails.
function __kestrane_resize_presets
    set -l program (commandline -opc)[1]
    command -q -- $program; or return
    command $program --list-presets 2>/dev/null </dev/null
end

set -l c complete -c kestrane-resize

$c -l preset -x -a '(__kestrane_resize_presets)' -d 'Start from a resize preset saved in the window'
$c -l size -x -d 'One output of each source: W or WxH, then :folder=F :suffix=S :name=N'
$c -l list-presets -d 'List the saved presets'
$c -l scale -x -a 'fit-width fit-height fit crop stretch cover cover-crop' -d 'How to fit the target'
$c -l width -x -d 'Target width, in the unit'
$c -l height -x -d 'Target height, in the unit'
$c -l unit -x -a 'percent px in cm mm pt' -d 'Unit of width and height'
$c -l no-resample -d 'Keep the pixels; change only the resolution'
$c -l upscale -d 'Allow enlarging beyond the source size'
$c -l sharpen -d 'Sharpen after resizing'
$c -l dpi -x -d 'Output resolution, 1 to 3000'
$c -l format -x -a 'keep jpeg png webp avif jxl tiff' -d 'Output format'
$c -l quality -x -d 'Quality of lossy formats, 0 to 100'
# "--strip" drops the metadata, "--strip gps" or "--strip=gps" only the location and personal
# data; a path may follow "--strip" too.
$c -l strip -d 'Drop the metadata'
$c -n '__fish_prev_arg_in --strip' -a gps -d 'Only the location and personal data'
$c -n 'string match -q -- "--strip=*" (commandline -ct)' -f -a --strip=gps \
    -d 'Only the location and personal data'
$c -l max-size -x -d 'The largest file to write, such as 500k or 2M'
$c -l shrink-to-fit -d 'With --max-size: reduce a file until it fits'
$c -l skip-unchanged -d 'Copy a source that already is what would be written'
$c -l never-larger -d 'Write the source itself when the output would be larger'
$c -s o -l output -x -a '(__fish_complete_directories)' -d 'The folder to write into'
$c -l no-recursive -d 'Take only the images directly in each folder'
$c -l no-mirror -d 'Put everything straight into the output folder'
$c -l overwrite -d 'Replace existing files of the same name'
$c -l name -x -d 'Name every output TEXT, with a number'
$c -l prefix -x -d 'Put TEXT before each source name'
$c -l suffix -x -d 'Put TEXT after each source name'
$c -l number -x -a 'before after none' -d 'Where the running number goes'
$c -l zeros -x -d 'Pad numbers with zeros to N + 1 digits'
$c -l start -x -d 'First number'
$c -l keep-dates -d 'Give each output its source modification time'
$c -l jobs -x -d 'Convert N files at once'
$c -l dry-run -d 'Print where each file would go, and write nothing'
$c -l json -d 'Print one JSON summary'
$c -l files-from -r -d 'Also convert the files and folders named in a list'
$c -l null -d 'The names of the lists end with NUL bytes'
$c -l plan-out -r -d 'Decide the whole run and write it to a plan; convert nothing'
$c -l plan -r -d 'Convert the sources of a plan'
$c -l shard -x -d 'Convert only the share K/N of the plan or run'
$c -l merge-reports -d 'Print the totals and failures of several JSON summaries'
$c -l undo -r -d 'Undo the last run, or the run of the journal given'
$c -s h -l help -d 'Show the help'
$c -l version -d 'Show the version'
