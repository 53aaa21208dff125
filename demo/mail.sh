# mail reading a bundled mailbox: the banner, the summary and the header
# page, a few commands, and quit, which moves the read message to MBOX and
# keeps the others (with their Status: lines brought up to date).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/usr/mail"
cp data/mail/joe "$work/root/usr/mail/joe"
export ROOTDIR=$work/root HOME=$work TMPDIR=$work LOGNAME=joe
commands='alias team ann bob
alias team
if r
echo reading mode
endif
quit'
echo "\$ mail        # reading joe's mailbox, with these commands:"
echo "$commands" | sed 's/^/    /'
echo "$commands" | "$BIN/mail" 2>&1 | sed 's/^/  /'
echo "  exit status ${PIPESTATUS[1]}"
echo "\$ cat \$HOME/mbox"
sed 's/^/  /' "$work/mbox"
echo "\$ grep -c '^From ' \$ROOTDIR/usr/mail/joe"
grep -c '^From ' "$work/root/usr/mail/joe" | sed 's/^/  /'

# Showing a message and saving it: print through the ignore list, save to a
# file (the message becomes saved, '*'), write its body alone, and exit,
# which leaves the mailbox as it was.
commands='ignore to
print 1
save 1 kept
write 1 body-only
from *
exit'
echo "\$ mail        # showing a message and saving it, with these commands:"
echo "$commands" | sed 's/^/    /'
(cd "$work" && echo "$commands" | "$BIN/mail" -N 2>&1) | sed 's/^/  /'
echo "\$ cat kept body-only"
(cd "$work" && cat kept body-only) | sed 's/^/  /'

# Sending: a message composed from standard input (ended by ~.) arrives in
# ann's mailbox after a "From " line with the sender's login name and the
# date; reading ann's mailbox then lists it as new.
text='See you at the usual place.
~.'
echo "\$ mail -s 'lunch at one' ann    # sending, with this text:"
echo "$text" | sed 's/^/    /'
echo "$text" | "$BIN/mail" -s 'lunch at one' ann 2>&1 | sed 's/^/  /'
echo "  exit status ${PIPESTATUS[1]}"
echo "\$ cat \$ROOTDIR/usr/mail/ann"
sed 's/^/  /' "$work/root/usr/mail/ann"
echo "\$ mail -H -u ann"
"$BIN/mail" -H -u ann 2>&1 | sed 's/^/  /'
