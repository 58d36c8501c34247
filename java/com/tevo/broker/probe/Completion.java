package com.tevo.broker.probe;

import java.util.List;

/**
 * The tool's bash completion: commands, options, help topics and the FILE of --config, in both
 * of its forms. File names are offered as they are, one a line: a blank or a glob character in
 * one is never split or expanded (picocli's generated script does both, and knows no
 * "--config=FILE").
 */
final class Completion {
    private Completion() {}

    // A text block, which clang-format would take for code.
    // clang-format off
    private static final String SCRIPT = """
        # bash completion of webadmin-probe: source <(webadmin-probe generate-completion)
        # A word as typed, without the shell's quoting: what compgen matches names against.
        _webadmin_probe_dequoted() {
          local word=$1 out= i
          case $word in \\'*) printf '%s' "${word#\\'}"; return ;; \\"*) word=${word#\\"} ;; esac
          for ((i = 0; i < ${#word}; i++)); do
            [ "${word:i:1}" = '\\' ] && ((i++))
            out+=${word:i:1}
          done
          printf '%s' "$out"
        }
        _webadmin_probe() {
          local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
          local i command= file= prefix= files=false
          # The command is the first word that is neither an option nor --config's FILE.
          for ((i = 1; i < COMP_CWORD; i++)); do
            case ${COMP_WORDS[i]} in
            --) break ;;
            --config) [ "${COMP_WORDS[i+1]}" = = ] && ((i++)); ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
            esac
          done
          # With '=' among the word breaks (bash's default) "--config=FILE" comes as three
          # words; without, as one.
          if [ "$prev" = --config ]; then
            files=true; [ "$cur" = = ] || file=$cur
          elif [ "$prev" = = ] && [ "${COMP_WORDS[COMP_CWORD-2]}" = --config ]; then
            files=true; file=$cur
          elif [[ $cur == --config=* ]]; then
            files=true; file=${cur#--config=}; prefix=--config=
          fi
          if $files; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$(_webadmin_probe_dequoted "$file")")
            [ -z "$prefix" ] || COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
          elif [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '@OPTIONS@' -- "$cur")
          elif [ -z "$command" ]; then
            mapfile -t COMPREPLY < <(compgen -W '@COMMANDS@' -- "$cur")
          elif [ "$command" = help ] && [ "$prev" = help ]; then
            mapfile -t COMPREPLY < <(compgen -W '@TOPICS@' -- "$cur")
          else
            COMPREPLY=()
          fi
        }
        complete -F _webadmin_probe webadmin-probe
        """;
    // clang-format on

    /** The script, for the given commands, help topics and options. */
    static String script(List<String> commands, List<String> topics, List<String> options) {
        return SCRIPT.replace("@OPTIONS@", String.join(" ", options))
            .replace("@COMMANDS@", String.join(" ", commands))
            .replace("@TOPICS@", String.join(" ", topics));
    }
}
