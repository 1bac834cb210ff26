// The live scores of a ZelTennis venue from its MQTT broker (over WebSocket): one scorebug per
// court, updated on every message. The messages are described in docs/live-feed.md.
"use strict";

(function () {
  const params = new URLSearchParams(window.location.search);
  const host = window.location.hostname || "localhost";
  const brokerUrl = params.get("broker") || "ws://" + host + ":9001";
  const prefix = (params.get("prefix") || "zeltennis/venue").replace(/\/+$/, "");
  const only = (params.get("courts") || "")
    .split(",")
    .map((s) => parseInt(s, 10))
    .filter((n) => n > 0);
  const showTeams = params.get("teams") === "1";

  const courtsEl = document.getElementById("courts");
  const stateEl = document.getElementById("state");
  const template = document.getElementById("bug-template");
  const bugs = new Map(); // position -> section

  function setState(state, text) {
    stateEl.dataset.state = state;
    stateEl.textContent = text || state;
  }

  function names(side) {
    const players = (side && side.players) || [];
    return players
      .filter((p) => p && p.name)
      .map((p) => p.name)
      .join(" / ");
  }

  function bugFor(position) {
    let bug = bugs.get(position);
    if (bug) return bug;
    bug = template.content.firstElementChild.cloneNode(true);
    bug.id = "court-" + position;
    bug.dataset.position = String(position);
    for (const side of ["home", "visitor"]) {
      const row = bug.querySelector(".row." + side);
      row.querySelector(".game").id = "court-" + position + "-" + side + "-game";
      row.querySelector(".names").id = "court-" + position + "-" + side + "-names";
      for (let s = 1; s <= 3; s++)
        row.querySelector(".s" + s).id = "court-" + position + "-" + side + "-set" + s;
    }
    // Keep the bugs in court order whatever order the messages come in.
    const after = [...bugs.keys()].filter((p) => p > position).sort((a, b) => a - b)[0];
    courtsEl.insertBefore(bug, after === undefined ? null : bugs.get(after));
    bugs.set(position, bug);
    return bug;
  }

  function showCourt(position, court) {
    if (only.length && !only.includes(position)) return;
    if (!court || (!only.length && !court.enabled)) {
      // Cleared or not in use: no bug unless it was asked for.
      const bug = bugs.get(position);
      if (bug) {
        bug.remove();
        bugs.delete(position);
      }
      return;
    }
    const bug = bugFor(position);
    bug.classList.toggle("disabled", !court.enabled);
    bug.setAttribute("aria-label", "Court " + position);
    for (const side of ["home", "visitor"]) {
      const data = court[side] || {};
      const row = bug.querySelector(".row." + side);
      row.querySelector(".names").textContent = names(data) || (side === "home" ? "Home" : "Visitor");
      row.querySelector(".serve").classList.toggle("on", !!data.serve);
      row.classList.toggle("winner", !!data.winner);
      const sets = data.sets || [];
      for (let s = 0; s < 3; s++) {
        const cell = row.querySelector(".s" + (s + 1));
        cell.textContent = sets[s] === null || sets[s] === undefined ? "" : String(sets[s]);
        cell.classList.toggle("current", court.currentSet === s + 1);
      }
      row.querySelector(".game").textContent = (data.game && data.game.shown) || "";
    }
    bug.querySelector(".label").textContent =
      "Court " + position + (court.tieBreak ? " \u00b7 tie-break" : "");
  }

  function showTeamsBar(teams) {
    const bar = document.getElementById("teams");
    bar.hidden = !showTeams || !teams;
    if (!teams) return;
    document.getElementById("team-home-name").textContent = teams.home.name;
    document.getElementById("team-home-score").textContent = teams.home.score;
    document.getElementById("team-visitor-name").textContent = teams.visitor.name;
    document.getElementById("team-visitor-score").textContent = teams.visitor.score;
  }

  const options = { reconnectPeriod: 2000, clean: true };
  if (params.get("user")) {
    options.username = params.get("user");
    options.password = params.get("password") || undefined;
  }
  const client = mqtt.connect(brokerUrl, options);
  client.on("connect", () => {
    setState("connected", "connected, waiting for the venue");
    client.subscribe(prefix + "/#", { qos: 1 });
  });
  client.on("reconnect", () => setState("connecting", "connecting to " + brokerUrl));
  client.on("close", () => setState("connecting", "no connection to " + brokerUrl));
  client.on("error", (e) => setState("error", String(e && e.message ? e.message : e)));
  client.on("message", (topic, payload) => {
    const rest = topic.slice(prefix.length + 1);
    let doc = null;
    if (payload.length) {
      try {
        doc = JSON.parse(new TextDecoder().decode(payload));
      } catch (e) {
        return; // not ours
      }
      if (!doc || doc.schema !== 1) return; // a schema this page does not know
    }
    const court = /^court\/(\d+)$/.exec(rest);
    if (court) showCourt(parseInt(court[1], 10), doc);
    else if (rest === "teams") showTeamsBar(doc);
    else if (rest === "status" && doc)
      setState(doc.state === "online" ? "online" : "offline", "venue " + doc.state);
  });
})();
