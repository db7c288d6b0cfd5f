# bash completion for orvanta-cli. Its commands and options are read from the program's own
# --help, so they are always those of the installed version.

# The options in the help of "orvanta-cli [COMMAND] --help", one a line: the name, then 1 when
# it takes a value ("--device TEXT") or 0.
_orvanta_cli_options() {
    "$@" --help 2>/dev/null | awk '/^  -/ {
        line = substr($0, 3)
        gap = match(line, /  /)
        head = gap ? substr(line, 1, gap - 1) : line
        words = split(head, part, " ")
        n = split(part[1], name, ",")
        for (i = 1; i <= n; i++) print name[i], (words > 1 ? 1 : 0)
    }'
}

_orvanta_cli() {
    local cur prev words cword
    _init_completion || return
    local program="${words[0]}"
    local options
    options="$(_orvanta_cli_options "$program")"

    # The command is the first word that is neither an option nor an option's value.
    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -* ]]; then
            grep -qx -- "${words[i]} 1" <<<"$options" && ((i++))
        else
            command="${words[i]}"
            break
        fi
    done
    [[ -n $command ]] && options="$(_orvanta_cli_options "$program" "$command")"

    if grep -qx -- "$prev 1" <<<"$options"; then
        case "$prev" in
            --device) COMPREPLY=($(compgen -W "brio dyad-1 kite nimbus dyad-2 quill loom pike" -- "$cur")) ;;
            # A serial, a device path, a port, seconds, a range, a simulation, a number: no file
            # names.
            --simulate | --serial | --path | --port | --wait | --range | --sim-fault | --sim-pace | --jobs | --count) ;;
            --sim-state | --releases) _filedir -d ;;
            *) _filedir ;;
        esac
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(cut -d' ' -f1 <<<"$options")" -- "$cur"))
    elif [[ -z $command ]]; then
        local commands
        commands="$("$program" --help 2>/dev/null |
            awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')"
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    else
        _filedir
    fi
} && complete -F _orvanta_cli orvanta-cli
