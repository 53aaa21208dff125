# fingerprint FILE: what FILE is, in the terms of install_record.txt:
# "link <target>" or "file <sha256>"; nothing for anything else.  Sourced
# by install_record.sh (what make install wrote) and uninstall.sh (what is
# there now).
fingerprint() {
  if [ -L "$1" ]; then
    echo "link $(readlink -- "$1")"
  elif [ -f "$1" ]; then
    echo "file $(sha256sum <"$1" | cut -d' ' -f1)"
  fi
}
