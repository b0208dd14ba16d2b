# bash completion for the programs of TORVEX_Pilot: torvex, torvex_pilot and
# torvex-sim. Installed under each program's name, as bash-completion looks it up.

_torvex_sim_options="--model --identity --reply --time-scale --discharge-ms --start-delay-ms --baud --silent
 --drop-acks --late-ack-ms --bad-bcc --stray-bytes --slow-bytes-ms --drop-ack-of --drop-acks-after
 --hangup-after --hangup-at-ms --fault --error --error-running --error-ending --eut-fail-ms --log"

_torvex_ports() {
    # Stable names first: they stay the same whichever socket the adapter is in.
    local by_id=(/dev/serial/by-id/*)
    [[ -e ${by_id[0]} ]] || by_id=()
    COMPREPLY=($(compgen -W "${by_id[*]} $(compgen -G '/dev/ttyUSB*') $(compgen -G '/dev/ttyACM*') $(compgen -G '/dev/ttyS*')" -- "$1"))
}

# Data and sequence files (.tvx, .tvxs, in any case) and folders.
_torvex_files() {
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -X '!*.@([tT][vV][xX]|[tT][vV][xX][sS])' -- "$1") $(compgen -d -- "$1"))
}

# Values of the options all three programs share; 0 when prev was one of them.
_torvex_values() {
    local cur=$1 prev=$2
    case $prev in
        --port) _torvex_ports "$cur" ;;
        --model) COMPREPLY=($(compgen -W "K2 K1" -- "$cur")) ;;
        --lang) COMPREPLY=($(compgen -W "ja en" -- "$cur")) ;;
        --format) COMPREPLY=($(compgen -W "tsv csv json" -- "$cur")) ;;
        --tab) COMPREPLY=($(compgen -W "standard manual sequence" -- "$cur")) ;;
        --fault) COMPREPLY=($(compgen -W "lose-ack: bad-bcc: silence: hangup:" -- "$cur")); compopt -o nospace 2>/dev/null ;;
        --log-folder) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- "$cur")) ;;
        --report|--out|--log) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- "$cur")) ;;
        --identity|--reply|--time-scale|--discharge-ms|--start-delay-ms|--baud|--drop-acks|--late-ack-ms|\
        --bad-bcc|--stray-bytes|--slow-bytes-ms|--drop-ack-of|--drop-acks-after|--hangup-after|--hangup-at-ms|\
        --error|--error-running|--error-ending|--eut-fail-ms|--run) COMPREPLY=() ;;
        *) return 1 ;;
    esac
    return 0
}

_torvex() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="steps resave run report history ports sim help"
    # The command is the first word that is not a global option.
    local i cmd="" cmd_at=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --lang) ((i++)) ;;
            -*) ;;
            *) cmd=${COMP_WORDS[i]}; cmd_at=$i; break ;;
        esac
    done
    _torvex_values "$cur" "$prev" && return
    if [[ -z $cmd ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version -V --quiet --lang" -- "$cur"))
        return
    fi

    local opts="--help --version --lang --quiet"
    case $cmd in
        steps) opts+=" --model --format" ;;
        resave) opts+=" --model" ;;
        run) opts+=" --port --simulate --yes --stop-every-step --log-folder --model --report --format --progress $_torvex_sim_options" ;;
        report) opts+=" --out --model --tab --run" ;;
        history) opts+=" --format" ;;
        ports) opts+=" --port --format" ;;
        sim) opts+=" $_torvex_sim_options" ;;
        help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$opts" -- "$cur"))
        return
    fi
    case $cmd in
        steps|resave|run|report) _torvex_files "$cur" ;;
        history) ((COMP_CWORD == cmd_at + 1)) && COMPREPLY=($(compgen -W "show" -- "$cur")) ;;
    esac
}

_torvex_pilot() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    _torvex_values "$cur" "$prev" && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--port --simulate --lang --help --version -V $_torvex_sim_options" -- "$cur"))
        return
    fi
    _torvex_files "$cur"
}

_torvex_sim() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    _torvex_values "$cur" "$prev" && return
    COMPREPLY=($(compgen -W "$_torvex_sim_options --help --version -V" -- "$cur"))
}

complete -F _torvex torvex
complete -F _torvex_pilot torvex_pilot
complete -F _torvex_sim torvex-sim
