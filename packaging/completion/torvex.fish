# fish completion for the programs of TORVEX_Pilot: torvex, torvex_pilot and
# torvex-sim. Installed under each program's name, as fish looks it up.

function __torvex_sim_options -a prog condition
    complete -c $prog -n $condition -l model -x -a 'K2 K1' -d 'instrument model'
    complete -c $prog -n $condition -l identity -x -d 'reply to QA'
    complete -c $prog -n $condition -l reply -x -d 'answer QUERY=TEXT'
    complete -c $prog -n $condition -l time-scale -x -d 'simulated seconds per real second'
    complete -c $prog -n $condition -l discharge-ms -x -d 'discharging time'
    complete -c $prog -n $condition -l start-delay-ms -x -d 'count down only after MS'
    complete -c $prog -n $condition -l baud -x -a '9600 0' -d 'line rate'
    complete -c $prog -n $condition -l silent -d 'never answer'
    complete -c $prog -n $condition -l drop-acks -x -d 'leave out N acknowledgements'
    complete -c $prog -n $condition -l late-ack-ms -x -d 'late acknowledgements'
    complete -c $prog -n $condition -l bad-bcc -x -d 'N replies with a wrong check byte'
    complete -c $prog -n $condition -l stray-bytes -x -d 'junk bytes after answers'
    complete -c $prog -n $condition -l slow-bytes-ms -x -d 'pause between reply bytes'
    complete -c $prog -n $condition -l drop-ack-of -x -d 'CMD:N'
    complete -c $prog -n $condition -l drop-acks-after -x -d 'CMD:N'
    complete -c $prog -n $condition -l hangup-after -x -d 'drop the line after N frames'
    complete -c $prog -n $condition -l hangup-at-ms -x -d 'drop the line at MS'
    complete -c $prog -n $condition -l fault -x -a 'lose-ack: bad-bcc: silence: hangup:' -d 'KIND:CMD:N'
    complete -c $prog -n $condition -l error -x -d 'CODE@MS'
    complete -c $prog -n $condition -l error-running -x -d 'CODE@MS'
    complete -c $prog -n $condition -l error-ending -x -d 'CODE@MS'
    complete -c $prog -n $condition -l eut-fail-ms -x -d 'EUT FAIL after MS'
    complete -c $prog -n $condition -l log -r -F -d 'command log file'
end

# Data and sequence files, in any case.
function __torvex_files
    for f in (__fish_complete_path (commandline -ct) | string replace -r '\t.*$' '')
        if test -d $f; or string match -qir '\.tvxs?$' -- $f
            echo $f
        end
    end
end

function __torvex_ports
    string join \n /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS* 2>/dev/null
end

for prog in torvex torvex_pilot torvex-sim
    complete -c $prog -f
    complete -c $prog -l help -d 'usage'
    complete -c $prog -l version -s V -d 'version'
    complete -c $prog -l lang -x -a 'ja en' -d 'language'
end

# torvex
set -l cmds steps resave run report history ports sim help
complete -c torvex -l quiet -d 'no progress or run course lines'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a steps -d 'print the steps of a file'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a resave -d 'write a file as the program saves it'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a run -d 'run a file on a TORVEX or the simulator'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a report -d 'write the report workbook'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a history -d "list the journal's runs"
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a ports -d 'list the serial ports'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a sim -d 'simulate a TORVEX'
complete -c torvex -n "not __fish_seen_subcommand_from $cmds" -a help -d "a command's usage"
complete -c torvex -n '__fish_seen_subcommand_from help' -a "$cmds"
complete -c torvex -n '__fish_seen_subcommand_from steps resave run report' -a '(__torvex_files)'
complete -c torvex -n '__fish_seen_subcommand_from steps resave report run' -l model -x -a 'K2 K1' -d 'model'
complete -c torvex -n '__fish_seen_subcommand_from steps run history ports' -l format -x -a 'tsv csv json' -d 'records for programs'
complete -c torvex -n '__fish_seen_subcommand_from history' -a show -d "one run's steps"
complete -c torvex -n '__fish_seen_subcommand_from run ports' -l port -x -a '(__torvex_ports)' -d 'device'
complete -c torvex -n '__fish_seen_subcommand_from run' -l simulate -d 'run on the simulator'
complete -c torvex -n '__fish_seen_subcommand_from run' -l yes -d 'answer the start confirmation with OK'
complete -c torvex -n '__fish_seen_subcommand_from run' -l stop-every-step -d 'stop after each step'
complete -c torvex -n '__fish_seen_subcommand_from run' -l log-folder -x -a '(__fish_complete_directories)' -d 'test log folder'
complete -c torvex -n '__fish_seen_subcommand_from run' -l report -r -F -d 'report workbook'
complete -c torvex -n '__fish_seen_subcommand_from run' -l progress -d 'progress on standard error'
complete -c torvex -n '__fish_seen_subcommand_from report' -l out -r -F -d 'workbook'
complete -c torvex -n '__fish_seen_subcommand_from report' -l tab -x -a 'standard manual sequence' -d 'tab'
complete -c torvex -n '__fish_seen_subcommand_from report' -l run -x -d 'journalled run id'
__torvex_sim_options torvex '__fish_seen_subcommand_from run sim'

# torvex_pilot
complete -c torvex_pilot -a '(__torvex_files)'
complete -c torvex_pilot -l port -x -a '(__torvex_ports)' -d 'also search this device'
complete -c torvex_pilot -l simulate -d 'run on a built-in simulated TORVEX'
__torvex_sim_options torvex_pilot true

# torvex-sim
__torvex_sim_options torvex-sim true
