# Counts, in a dbus-monitor log of scripts/bench-road.sh --count-calls, the bus round trips the
# server makes for each document of the road's batches (the batches with the most documents):
# its calls to the Office stand-ins, of them GetIDsOfNames, and its questions to the bus itself.
# A Release waits for no answer and is no round trip. The server is whoever raises
# BatchStarted; a document's calls are those between its BeginConvertion and the next one (the
# creation of an application falls to the first document that needs it, the Quits to the last).

function field(line, name,    at, rest) {
  at = index(line, name "=")
  if (at == 0) return ""
  rest = substr(line, at + length(name) + 1)
  sub(/[ ;].*/, "", rest)
  return rest
}

function endBatch(    k) {
  if (inBatch && docs > 0) {
    if (docs > best) {
      best = docs
      split("", total); split("", ids); split("", asks); split("", count)
    }
    if (docs == best) {
      for (k in batchTotal) { total[k] += batchTotal[k]; ids[k] += batchIds[k]; asks[k] += batchAsks[k] }
      for (k in batchCount) count[k] += batchCount[k]
    }
  }
  inBatch = 0; docs = 0; current = ""
  split("", batchTotal); split("", batchIds); split("", batchAsks); split("", batchCount)
}

/^method call / {
  sender = field($0, "sender"); destination = field($0, "destination"); member = field($0, "member")
  wantSource = 0
  if (member == "BatchStarted" && server == "") { server = sender; client = destination }
  if (sender != server || server == "") next
  if (destination == client) {
    if (member == "BatchStarted") { endBatch(); inBatch = 1 }
    else if (member == "BatchTerminated") endBatch()
    else if (member == "BeginConvertion") wantSource = 1
    next
  }
  if (!inBatch || current == "" || member == "Release") next
  if (destination == "org.freedesktop.DBus") batchAsks[current]++
  else {
    batchTotal[current]++
    if (member == "GetIDsOfNames") batchIds[current]++
  }
  next
}

wantSource && /^   string "/ {
  source = $0
  sub(/^   string "/, "", source); sub(/"$/, "", source)
  current = tolower(source); sub(/.*\./, "", current)
  docs++; batchCount[current]++
  wantSource = 0
  next
}

END {
  if (best == 0) { print "    no batch of the road found in the bus log"; exit }
  printf "bus round trips of the server per document (the road's batches of %d documents):\n", best
  for (k in count) {
    allDocs += count[k]; allTotal += total[k]; allIds += ids[k]; allAsks += asks[k]
    printf "    .%-5s %3d documents: %5.1f calls to the Office stand-ins (%4.1f GetIDsOfNames), %4.1f questions to the bus\n",
      k, count[k], total[k] / count[k], ids[k] / count[k], asks[k] / count[k]
  }
  printf "    all    %3d documents: %5.1f calls to the Office stand-ins (%4.1f GetIDsOfNames), %4.1f questions to the bus\n",
    allDocs, allTotal / allDocs, allIds / allDocs, allAsks / allDocs
}
