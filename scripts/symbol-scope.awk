# The scope of each external symbol that llvm-nm -P -A lists (scripts/check-symbols.sh):
# the first component of its name, read from the Itanium mangling that g++, clang++ and
# mingw-w64 share, so that no demangled text (return types, lambdas, operators) has to be
# taken apart. Prints one summary line for the archive `shown`, and before it each symbol
# outside the allowed scopes as "  <member>: <symbol>" (still mangled); exits 1 if any.
#
# Scopes: eng (the engine's namespace), std (the standard library: St, Sa, Ss, ...),
# runtime (a name reserved to the implementation), api (a name in the file `allowed`), or
# the name itself when it is none of these.

function reserved(id) {
  return id ~ /^__/ || id ~ /^_[A-Z]/
}

# The C library's formatted input and output, which mingw-w64's headers define inline with
# C++ linkage (each use emits a weak copy); a game that defined one would clash with the C
# library anyway.
function cLibrary(id) {
  return id ~ /^v?(s|f|sn)?(printf|scanf)$/
}

function classify(id) {
  if (id == "eng") return "eng"
  if (reserved(id) || cLibrary(id)) return "runtime"
  if (id in api) return "api"
  for (p in patterns) if (id ~ patterns[p]) return "api"
  return "name " id
}

# <source-name> ::= <length> <identifier>
function source(t,    n) {
  match(t, /^[0-9]+/)
  n = substr(t, 1, RLENGTH) + 0
  return classify(substr(t, RLENGTH + 1, n))
}

# The first component of a <name> (or of a class type: the same forms).
function name(t) {
  if (t ~ /^N/) {
    t = substr(t, 2)
    sub(/^[rVK]+/, "", t)
    sub(/^[RO]/, "", t)
  }
  sub(/^L/, "", t)
  if (t ~ /^S[tabsiod]/) return "std"
  if (t ~ /^[0-9]/) return source(t)
  # A local entity: the scope of the function it is local to.
  if (t ~ /^Z/) return encoding(substr(t, 2))
  return "unknown"
}

# A type, as typeinfo and vtables name it.
function type(t) {
  while (t ~ /^[PROKVr]/) t = substr(t, 2)
  # The runtime's own: fundamental types.
  if (t ~ /^([vwbcahstijlmxynofdegz]|D[nfdeahisu])/) return "runtime"
  return name(t)
}

# An <encoding> or one of the <special-name>s.
function encoding(t) {
  if (t ~ /^T[VIST]/) return type(substr(t, 3))
  if (t ~ /^TC/) return type(substr(t, 3))
  if (t ~ /^T[WH]/) return name(substr(t, 3))
  if (t ~ /^Th/) { sub(/^Thn?[0-9]+_/, "", t); return encoding(t) }
  if (t ~ /^Tv/) { sub(/^Tvn?[0-9]+_n?[0-9]+_/, "", t); return encoding(t) }
  if (t ~ /^Tc/) {
    sub(/^Tc/, "", t)
    sub(/^(hn?[0-9]+_|vn?[0-9]+_n?[0-9]+_)/, "", t)
    sub(/^(hn?[0-9]+_|vn?[0-9]+_n?[0-9]+_)/, "", t)
    return encoding(t)
  }
  if (t ~ /^G[VR]/) return name(substr(t, 3))
  if (t ~ /^GT[tn]/) return encoding(substr(t, 4))
  return name(t)
}

function scope(symbol,    inner) {
  # Toolchain wrappers around a symbol of the program: DWARF's and mingw's references to it,
  # emscripten's JavaScript body of an EM_JS routine.
  if (symbol ~ /^DW\.ref\./) return scope(substr(symbol, 8))
  # mingw's reference stub to the platform's own data (FOLDERID_..., IID_...) defines nothing
  # of ours: a C name there that is not the game API's is the platform's.
  if (symbol ~ /^\.refptr\./) {
    inner = scope(substr(symbol, 9))
    return inner ~ /^name / && substr(symbol, 9) !~ /^_Z/ ? "runtime" : inner
  }
  if (symbol ~ /^__em_js__/) return scope(substr(symbol, 10))
  if (symbol ~ /^_Z/) return encoding(substr(symbol, 3))
  # A C name: no namespace can hold it.
  return classify(symbol)
}

BEGIN {
  while ((getline line < allowed) > 0) {
    sub(/#.*/, "", line)
    if (split(line, word) == 0) continue
    if (word[1] ~ /\*/) {
      pattern = word[1]
      gsub(/\*/, ".*", pattern)
      patterns[++patternCount] = "^" pattern "$"
    } else {
      api[word[1]] = 1
    }
  }
  close(allowed)
}

{
  # "archive[member]: symbol type value size"
  member = $1
  sub(/^.*\[/, "", member)
  sub(/\]:$/, "", member)
  symbol = $2
  if (symbol in seen) next
  seen[symbol] = 1
  s = scope(symbol)
  count[s ~ /^(eng|std|runtime|api)$/ ? s : "outside"]++
  total++
  if (s !~ /^(eng|std|runtime|api)$/) print "  " member ": " symbol
}

END {
  printf "%s: %d external symbols: %d game API, %d eng::, %d std::, %d runtime; %d outside\n",
    shown, total, count["api"], count["eng"], count["std"], count["runtime"], count["outside"]
  exit count["outside"] > 0 ? 1 : 0
}
