# bash completion for torvex, the command-line program of TORVEX_Pilot.

_torvex_ports() {
    # Stable names first: they stay the same whichever socket the adapter is in.
    local by_id=(/dev/serial/by-id/*)
    [[ -e ${by_id[0]} ]] || by_id=()
    COMPREPLY=($(compgen -W "${by_id[*]} $(compgen -G '/dev/ttyUSB*') $(compgen -G '/dev/ttyACM*') $(compgen -G '/dev/ttyS*')" -- "$1"))
}

_torvex() {
    local cur prev cmd
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="steps resave run report history ports sim"

    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version --lang" -- "$cur"))
        return
    fi
    cmd=${COMP_WORDS[1]}

    case $prev in
        --port) _torvex_ports "$cur"; return ;;
        --model) COMPREPLY=($(compgen -W "K2 K1" -- "$cur")); return ;;
        --tab) COMPREPLY=($(compgen -W "standard manual sequence" -- "$cur")); return ;;
        --log-folder) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --format)
            if [[ $cmd == history ]]; then
                COMPREPLY=($(compgen -W "tsv json" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "tsv csv json" -- "$cur"))
            fi
            return ;;
        --report|--out|--log) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac

    local opts=""
    case $cmd in
        steps) opts="--model --format --help --version" ;;
        resave) opts="--model --help --version" ;;
        run) opts="--port --simulate --yes --stop-every-step --log-folder --model --report --format --progress --help --version" ;;
        report) opts="--out --model --tab --run --help --version" ;;
        history) opts="--format --help --version" ;;
        ports) opts="--port --help --version" ;;
        sim) opts="--help --version" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opts" -- "$cur"))
        return
    fi
    case $cmd in
        steps|resave|run|report)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -X '!*.@(tvx|tvxs)' -- "$cur") $(compgen -d -- "$cur"))
            ;;
    esac
}
complete -F _torvex torvex
