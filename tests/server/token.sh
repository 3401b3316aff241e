# token LINE: the token the game sends for an entry line of ASCII, percent-encoded (sourced by
# the server's shell tests).
token() {
  local line=$1 sum=0 i c msg out="" d
  for ((i = 0; i < ${#line}; i++)); do printf -v c '%d' "'${line:i:1}"; sum=$((sum + c - 48)); done
  msg="$line.$((sum - 17))"
  for ((i = 0; i < ${#msg}; i++)); do
    printf -v c '%d' "'${msg:i:1}"
    case $c in 32) c=122 ;; 46) c=124 ;; 123) c=35 ;; 125) c=31 ;; 36) c=45 ;; *) c=$((c - 1)) ;; esac
    if ((i < 4 && c >= 48 && c <= 57)); then d=QmKxTbWfRj; printf -v c '%d' "'${d:c-48:1}"; fi
    printf -v out '%s%%%02X' "$out" "$c"
  done
  echo "$out"
}
