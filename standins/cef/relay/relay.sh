# Runs Chromium for the relay, with descriptors 3 and 4 on two FIFOs. Arguments: the profile, then the switches.
profile=$1
shift
cd "$profile" && mkfifo answers.new commands.new || exit
# Opening a FIFO both ways never blocks. Descriptor 5 keeps the commands from ending before the relay has come.
exec 4<>answers.new 5<>commands.new 3<commands.new >/dev/null 2>&1 </dev/null
# Wine opens a FIFO whether or not anybody holds its other end, and reading answers that nobody writes finds their end:
# so the relay sees the names only once the ends are held.
mv answers.new answers && mv commands.new commands || exit
timeout 60 head -c 1 <&3 || exit
exec 6>answers 4>&6 6>&- 5>&-
rm answers commands

[ "$(id -u)" = 0 ] && set -- "$@" --no-sandbox
# For tools that read the page as the browser has it: a port of loopback that the browser picks and names in the
# profile's DevToolsActivePort.
[ -n "$KIV_RELAY_DEBUGGING" ] && set -- "$@" --remote-debugging-port=0 --remote-debugging-address=127.0.0.1
# The browser's socket needs a short path, which the profile's is not.
scratch=$(mktemp -d)
unset DISPLAY XDG_CONFIG_HOME XDG_CACHE_HOME
# Only loopback can be reached, and it stands for the internet, whose pages the browser keeps off the local network.
HOME=$profile TMPDIR=$scratch setsid chromium "$@" --user-data-dir="$profile" --password-store=basic --no-proxy-server \
  --host-resolver-rules='MAP *.localhost 127.0.0.1, MAP localhost 127.0.0.1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' \
  --ip-address-space-overrides=127.0.0.1:0=public &
browser=$!
exec 3<&-
wait "$browser"

# As a job object would on Windows, end its helpers. Wine cannot see, and so cannot delete, the dangling links.
kill -s KILL -- "-$browser"
rm -rf "$scratch" Singleton*
