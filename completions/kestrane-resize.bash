# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for kestrane-resize. Uses bash-completion's helpers when they are loaded and
# plain compgen otherwise.

# The extensions of the images kestrane-resize reads, for _filedir (which adds the upper case).
_kestrane_resize_images='jpg|jpeg|jpe|jfif|png|gif|tif|tiff|webp|avif|heic|heif|jxl|jp2|j2k|j2c|jpc|jpx|jpf|bmp|dib|psd|psb|exr|tga|icb|vda|vst|icns|ico|cur|hdr|pic|ppm|pgm|pbm|pnm|pfm|dng|cr2|cr3|crw|nef|nrw|arw|srf|sr2|orf|raf|rw2|rwl|pef|srw|3fr|erf|kdc|dcr|mrw|mos|iiq|x3f|raw'

# The word as the shell will hand it to the program: quotes and backslashes removed.
_kestrane_resize_dequote()
{
    local word=$1 out= quote= c i
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote= || out+=$c
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == \\ && ${word:i+1:1} == [\$\`\"\\] ]]; then
                out+=${word:i+1:1}
                ((i++))
            else
                out+=$c
            fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        elif [[ $c == \\ ]]; then
            out+=${word:i+1:1}
            ((i++))
        else
            out+=$c
        fi
    done
    printf '%s' "$out"
}

# Folders (-d), every file (-a), or image files and folders; when no image file matches what
# was typed, every file, so that a file the user names is never hidden.
_kestrane_resize_files()
{
    local what=${1-}
    if declare -F _filedir >/dev/null; then
        if [[ $what == -d ]]; then
            _filedir -d
        elif [[ $what == -a ]]; then
            _filedir
        else
            local before=${#COMPREPLY[@]} entry
            _filedir "$_kestrane_resize_images"
            for entry in "${COMPREPLY[@]:before}"; do
                [[ -d $entry ]] || return 0
            done
            COMPREPLY=("${COMPREPLY[@]:0:before}")
            _filedir
        fi
        return 0
    fi
    local IFS=$'\n' word
    word=$(_kestrane_resize_dequote "$cur")
    if [[ $what == -d ]]; then
        COMPREPLY+=($(compgen -d -- "$word"))
    else
        COMPREPLY+=($(compgen -f -- "$word"))
    fi
    compopt -o filenames 2>/dev/null
    return 0
}

# The saved presets, from the program itself; nothing when it is missing or fails. The names are
# handed over as they are and quoted by the shell as file names are (spaces, quotes and all).
_kestrane_resize_presets()
{
    local program=$1 word name
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    word=$(_kestrane_resize_dequote "$cur")
    while IFS= read -r name; do
        [[ -n $name && $name == "$word"* ]] && COMPREPLY+=("$name")
    done < <(command "$program" --list-presets 2>/dev/null </dev/null)
    ((${#COMPREPLY[@]})) && compopt -o filenames 2>/dev/null
    return 0
}

_kestrane_resize()
{
    local cur prev words cword split=false
    if declare -F _init_completion >/dev/null; then
        _init_completion -s || return
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD - 1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        # --option=value, split at "=" by the shell's word breaks or not.
        if [[ $cur == --*=* ]]; then
            prev=${cur%%=*}
            cur=${cur#*=}
            split=true
        elif [[ $cur == = && $prev == --* ]]; then
            cur=
            split=true
        elif [[ $prev == = ]] && ((cword > 1)); then
            prev=${COMP_WORDS[COMP_CWORD - 2]}
            split=true
        fi
    fi
    COMPREPLY=()

    # After "--" every word is a file.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _kestrane_resize_files
            return
        fi
    done

    case $prev in
    --scale)
        COMPREPLY=($(compgen -W 'fit-width fit-height fit crop stretch cover cover-crop' -- "$cur"))
        return
        ;;
    --unit)
        COMPREPLY=($(compgen -W 'percent px in cm mm pt' -- "$cur"))
        return
        ;;
    --number)
        COMPREPLY=($(compgen -W 'before after none' -- "$cur"))
        return
        ;;
    --format)
        COMPREPLY=($(compgen -W 'keep jpeg png webp avif jxl tiff' -- "$cur"))
        return
        ;;
    --preset)
        _kestrane_resize_presets "$1"
        return
        ;;
    -o | --output)
        _kestrane_resize_files -d
        return
        ;;
    --size | --width | --height | --dpi | --quality | --max-size | --name | --prefix | --suffix | \
        --zeros | --start | --jobs)
        # A number, a size or a text: nothing to offer.
        return
        ;;
    --strip)
        # "gps"; as a word of its own, also the next option or path.
        COMPREPLY=($(compgen -W 'gps' -- "$cur"))
        $split && return
        ;;
    --files-from | --plan-out | --plan)
        # A list of names, or a plan: any file.
        _kestrane_resize_files -a
        return
        ;;
    --shard)
        # K/N: nothing to offer.
        return
        ;;
    --undo)
        # The journal, when one is given: any file.
        if $split || [[ $cur != -* ]]; then
            _kestrane_resize_files -a
            return
        fi
        ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY+=($(compgen -W '--preset --size --list-presets --scale --width --height --unit
            --no-resample --upscale --sharpen --dpi --format --quality --strip --max-size
            --shrink-to-fit --skip-unchanged --never-larger -o --output --no-recursive --no-mirror
            --overwrite --name --prefix --suffix --number --zeros --start --keep-dates --jobs
            --dry-run --json --files-from --null --plan-out --plan --shard --merge-reports --undo -h
            --help --version' -- "$cur"))
        return
    fi
    _kestrane_resize_files
}

complete -F _kestrane_resize kestrane-resize
