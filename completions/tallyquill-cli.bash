# Bash completion of tallyquill-cli: its commands, its options and their values, and files.
# The options are those of tallyquill-cli --help; the tests hold the two lists together.

_tallyquill_cli_values()
{
    case $1 in
    --style) echo "c fortran none c++ fortran90" ;;
    --rules) echo "classic modern" ;;
    --sides) echo "one long short" ;;
    --line-numbers) echo "on off" ;;
    --shading) echo "1 2" ;;
    --sort) echo "path blank comment program all" ;;
    --printer) lpstat -e 2>/dev/null ;;
    --paper) paperconf -a 2>/dev/null ;;
    esac
}

_tallyquill_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="--style --rules --tabs --two-line --mask --apply-gra --save-gra --yes
        --stdin-name --json --csv --markdown --functions --summary --by-folder --sort --unique
        --files-from -0 --null --ext --exclude --exclude-dir --no-ignore --jobs --to --printer
        --copies --sides --two-up --line-numbers --header-date --masked --pages --shading
        --paper --dpi -h --help --version"
    local takes_value=" --style --rules --tabs --mask --stdin-name --sort --files-from --ext
        --exclude --exclude-dir --jobs --to --printer --copies --sides --line-numbers --pages
        --shading --paper --dpi "
    COMPREPLY=()
    if [[ $cur == --*=* ]]; then
        local values
        values=$(_tallyquill_cli_values "${cur%%=*}")
        COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$values" -- "${cur#*=}"))
        return
    fi
    if [[ $takes_value == *" $prev "* ]]; then
        local values
        values=$(_tallyquill_cli_values "$prev")
        if [[ -n $values ]]; then
            COMPREPLY=($(compgen -W "$values" -- "$cur"))
        elif [[ $prev == --to || $prev == --files-from ]]; then
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    local i command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} != -* && $takes_value != *" ${COMP_WORDS[i - 1]} "* ]]; then
            command=${COMP_WORDS[i]}
            break
        fi
    done
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "report functions lines diff print print-report" -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _tallyquill_cli tallyquill-cli
