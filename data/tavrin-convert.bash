# bash completion for tavrin-convert                       -*- shell-script -*-
# Options after "-", file names elsewhere; --png takes a file or a folder,
# --sum and --background a file, --spe a folder; --calib and --fit-calib
# take numbers.
# Uses only bash's own compgen, so it works with or without bash-completion.

_tavrin_convert_files() {
  compopt -o filenames 2>/dev/null || true
  mapfile -t COMPREPLY < <(compgen -f -- "$1")  # one name a line: spaces survive
}

_tavrin_convert() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local before=""
  ((COMP_CWORD >= 2)) && before=${COMP_WORDS[COMP_CWORD - 2]}
  local options="--no-convert --stdout --info --summary --csv --report --png --size --grid --ticks
                 --connect --log --peaks --cursors --spe --sum --calib --background --fit-calib --help --version"
  COMPREPLY=()

  # After "--" every word is a file.
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && { _tavrin_convert_files "$cur"; return; }
  done

  case $prev in
    --summary | --report | --size | --cursors | --calib | --fit-calib | -h | --help | --version) return ;;  # numbers, or nothing more
    --png | --sum | --background) _tavrin_convert_files "$cur"; return ;;
    --spe) compopt -o filenames 2>/dev/null || true; mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
  esac
  [[ $before == --summary || $before == --report ]] && return  # the second cursor

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --" -- "$cur")
  else
    _tavrin_convert_files "$cur"
  fi
}
complete -F _tavrin_convert tavrin-convert
