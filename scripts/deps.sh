# Debian packages the project builds, tests and runs with. Sourced by the
# other scripts.
PZ_PACKAGES=(
  cmake g++ ninja-build pkg-config ccache git clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-multimedia-dev qt6-webengine-dev qtkeychain-qt6-dev
  libmupdf-dev libharfbuzz-dev libfreetype-dev libjpeg62-turbo-dev libopenjp2-7-dev
  libjbig2dec0-dev libgumbo-dev libmujs-dev zlib1g-dev
  libplist++-dev libplist-dev libzbar-dev libcpp-httplib-dev libqrencode-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libplist-utils poppler-utils locales fonts-dejavu-core xdg-utils python3
  # Metric-compatible faces for "Helvetica" (Nimbus Sans) and "Arial"
  # (Liberation Sans), which the labels and the export name.
  fonts-urw-base35 fonts-liberation2
  libpoppler-cpp-dev
)

pz_install_packages() {
  local missing=()
  for p in "${PZ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Swedish locale, so the tests can show that stored numbers do not follow it.
pz_ensure_swedish_locale() {
  locale -a 2>/dev/null | grep -qi '^sv_SE.utf8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ -f /etc/locale.gen ]; then
    $sudo sed -i 's/^# *sv_SE.UTF-8 UTF-8/sv_SE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^sv_SE.UTF-8 UTF-8' /etc/locale.gen || echo 'sv_SE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null 2>&1 || true
  fi
}

PZ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PZ_BUILD="${PZ_BUILD:-$PZ_ROOT/build}"

pz_build() {
  local gen=()
  command -v ninja >/dev/null && [ ! -f "$PZ_BUILD/CMakeCache.txt" ] && gen=(-G Ninja)
  cmake -S "$PZ_ROOT" -B "$PZ_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$PZ_BUILD" --parallel "$(nproc)"
}
