# A Debian 12 root to install the package into, kept between runs outside the clone (building
# one takes minutes and a few hundred megabytes of downloads; reusing it takes seconds).
# Sourced by the package test; the root of one run is an overlay over the kept one, so the kept
# root never changes.
#
#   ORV_DEBIAN_CACHE   where the kept root and the downloaded packages live
#                      (default /var/cache/orvandel-tests)
#   ORV_DEBIAN_MIRROR  the Debian mirror (default http://deb.debian.org/debian)

debian_cache=${ORV_DEBIAN_CACHE:-/var/cache/orvandel-tests}
debian_mirror=${ORV_DEBIAN_MIRROR:-http://deb.debian.org/debian}
debian_base=$debian_cache/bookworm-minbase
chroot_program=$(command -v chroot || echo /usr/sbin/chroot)

# A command in ROOT as root, with a clean environment.
in_root() {
  local root=$1
  shift
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    "$chroot_program" "$root" "$@"
}

# Makes the kept root when there is none (or only a half-made one). Answers 1, with the reason
# on the standard output, when it cannot be made here.
debian_base_root() {
  [ "$(id -u)" -eq 0 ] || { echo "making and entering a Debian root needs root"; return 1; }
  command -v debootstrap >/dev/null || { echo "debootstrap is not installed"; return 1; }
  mkdir -p "$debian_cache" || { echo "cannot make $debian_cache"; return 1; }
  (
    # One run makes the root; another waits for it.
    flock 9
    [ -f "$debian_base/.complete" ] && exit 0
    rm -rf --one-file-system "$debian_base.new"
    if ! debootstrap --variant=minbase bookworm "$debian_base.new" "$debian_mirror" \
      >"$debian_cache/debootstrap.log" 2>&1; then
      echo "debootstrap could not make a Debian 12 root ($(tail -1 "$debian_cache/debootstrap.log"))"
      exit 1
    fi
    in_root "$debian_base.new" /bin/true || { echo "chroot cannot run here"; exit 1; }
    # As a user's system: the point releases and security updates too.
    security=${debian_mirror%/debian}/debian-security
    cat >"$debian_base.new/etc/apt/sources.list" <<SOURCES
deb $debian_mirror bookworm main
deb $debian_mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
    in_root "$debian_base.new" apt-get update -qq >>"$debian_cache/debootstrap.log" 2>&1 ||
      { echo "apt-get update failed in the new root"; exit 1; }
    in_root "$debian_base.new" apt-get clean
    touch "$debian_base.new/.complete"
    mv "$debian_base.new" "$debian_base"
  ) 9>"$debian_cache/lock"
}

# A root of its own for one run at WORK/root: an overlay over the kept root (a copy where
# overlays cannot be mounted), with /proc, and the kept package downloads at apt's cache.
debian_work_root() {
  local work=$1 root=$1/root
  mkdir -p "$work/upper" "$work/overlay-work" "$root" "$debian_cache/archives/partial"
  if ! mount -t overlay overlay \
    -o "lowerdir=$debian_base,upperdir=$work/upper,workdir=$work/overlay-work" "$root" 2>/dev/null; then
    cp -a "$debian_base/." "$root/" || return 1
  fi
  mount -t proc proc "$root/proc" || return 1
  mount --bind "$debian_cache/archives" "$root/var/cache/apt/archives" || return 1
}

# Unmounts what debian_work_root mounted and removes WORK, never following a mount out of it.
debian_work_root_remove() {
  local work=$1 root=$1/root m
  for m in "$root/var/cache/apt/archives" "$root/proc" "$root"; do
    mountpoint -q "$m" 2>/dev/null && umount "$m"
  done
  if grep -q " $work" /proc/mounts; then
    echo "not removing $work: something is still mounted in it" >&2
    return 1
  fi
  rm -rf --one-file-system "$work"
}
