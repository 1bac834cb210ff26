// Every venue of a tournament from the tournament broker (over WebSocket): each venue's courts as
// their court/<n> messages show them, and its latest results from the retained results topic
// and the results/ended messages. The messages are described in docs/live-feed.md and
// docs/results.md.
"use strict";

(function () {
  const params = new URLSearchParams(window.location.search);
  const host = window.location.hostname || "localhost";
  const brokerUrl = params.get("broker") || "ws://" + host + ":9001";
  const prefixes = (params.get("prefixes") || "zeltennis/+")
    .split(",")
    .map((p) => p.trim().replace(/\/+$/, ""))
    .filter((p) => p);
  const shown = Math.max(1, parseInt(params.get("results") || "8", 10) || 8);
  if (params.get("title")) {
    document.getElementById("title").textContent = params.get("title");
    document.title = params.get("title");
  }

  const venuesEl = document.getElementById("venues");
  const stateEl = document.getElementById("state");
  const venueTemplate = document.getElementById("venue-template");
  const courtTemplate = document.getElementById("court-template");
  const venues = new Map(); // prefix -> {el, courts: Map(position -> el), results: Map(id -> match)}

  function setState(state, text) {
    stateEl.dataset.state = state;
    stateEl.textContent = text || state;
  }

  function slug(text) {
    return text.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "") || "venue";
  }

  function venueFor(prefix) {
    let venue = venues.get(prefix);
    if (venue) return venue;
    const name = prefix.split("/").pop();
    const el = venueTemplate.content.firstElementChild.cloneNode(true);
    el.id = "venue-" + slug(name);
    el.dataset.prefix = prefix;
    el.setAttribute("aria-label", "Venue " + name);
    el.querySelector(".name").textContent = name;
    el.querySelector(".results").id = el.id + "-results";
    el.querySelector(".status").id = el.id + "-status";
    venue = { el: el, courts: new Map(), results: new Map() };
    // Venues in the order of their names.
    const after = [...venues.values()].find((v) => v.el.querySelector(".name").textContent > name);
    venuesEl.insertBefore(el, after ? after.el : null);
    venues.set(prefix, venue);
    showResults(venue);
    return venue;
  }

  function names(side) {
    const players = (side && side.players) || [];
    return players
      .filter((p) => p)
      .map((p) => p.name || "Player " + p.number)
      .join(" / ");
  }

  function courtFor(venue, position) {
    let card = venue.courts.get(position);
    if (card) return card;
    card = courtTemplate.content.firstElementChild.cloneNode(true);
    card.id = venue.el.id + "-court-" + position;
    card.dataset.position = String(position);
    for (const side of ["home", "visitor"]) {
      const row = card.querySelector(".row." + side);
      for (const part of ["names", "sets", "game"])
        row.querySelector("." + part).id = card.id + "-" + side + "-" + part;
    }
    const list = venue.el.querySelector(".courts");
    const after = [...venue.courts.keys()].filter((p) => p > position).sort((a, b) => a - b)[0];
    list.insertBefore(card, after === undefined ? null : venue.courts.get(after));
    venue.courts.set(position, card);
    return card;
  }

  function showCourt(venue, position, court) {
    if (!court || !court.enabled) {
      // Cleared, removed or not in use.
      const card = venue.courts.get(position);
      if (card) {
        card.remove();
        venue.courts.delete(position);
      }
      return;
    }
    const card = courtFor(venue, position);
    card.setAttribute("aria-label", "Court " + position);
    card.querySelector(".label").textContent =
      "Court " + position + (court.tieBreak ? " \u00b7 tie-break" : "");
    for (const side of ["home", "visitor"]) {
      const data = court[side] || {};
      const row = card.querySelector(".row." + side);
      row.querySelector(".names").textContent = names(data) || (side === "home" ? "Home" : "Visitor");
      row.querySelector(".serve").classList.toggle("on", !!data.serve);
      row.classList.toggle("winner", !!data.winner);
      row.querySelector(".sets").textContent = (data.sets || [])
        .filter((s) => s !== null && s !== undefined)
        .join(" ");
      row.querySelector(".game").textContent = (data.game && data.game.shown) || "";
    }
  }

  function score(match) {
    const parts = [];
    for (let s = 0; s < 3; s++) {
      const h = match.home.sets[s], v = match.visitor.sets[s];
      if (h === null && v === null) continue;
      parts.push((h === null ? "" : h) + "-" + (v === null ? "" : v));
    }
    return parts.join(" ");
  }

  function clock(localTime) {
    // "2026-12-18T22:54:50.123+01:00": the venue's own clock.
    return localTime ? localTime.slice(11, 16) : "";
  }

  function showResults(venue) {
    const list = venue.el.querySelector(".results");
    const matches = [...venue.results.values()]
      .filter((m) => m.ended !== "playing")
      .sort((a, b) => (b.end || "").localeCompare(a.end || ""))
      .slice(0, shown);
    list.replaceChildren();
    if (!matches.length) {
      const none = document.createElement("li");
      none.className = "none";
      none.textContent = "No finished matches yet today.";
      list.appendChild(none);
      return;
    }
    for (const m of matches) {
      const li = document.createElement("li");
      li.dataset.id = m.id;
      const part = (cls, text) => {
        const span = document.createElement("span");
        span.className = cls;
        span.textContent = text;
        li.appendChild(span);
      };
      part("when", clock(m.endLocal));
      part("where", "Court " + m.court + ": ");
      part(m.winner === "home" ? "won" : "", names(m.home) || "Home");
      part("versus", " \u2013 ");
      part(m.winner === "visitor" ? "won" : "", names(m.visitor) || "Visitor");
      part("score", score(m));
      if (m.ended !== "winner") part("how", "(" + m.ended + ")");
      list.appendChild(li);
    }
  }

  const options = { reconnectPeriod: 2000, clean: true };
  if (params.get("user")) {
    options.username = params.get("user");
    options.password = params.get("password") || undefined;
  }
  const client = mqtt.connect(brokerUrl, options);
  client.on("connect", () => {
    setState("connected", "connected to " + brokerUrl);
    const topics = [];
    for (const p of prefixes)
      topics.push(p + "/court/+", p + "/results", p + "/results/ended", p + "/status");
    client.subscribe(topics, { qos: 1 });
  });
  client.on("reconnect", () => setState("connecting", "connecting to " + brokerUrl));
  client.on("close", () => setState("connecting", "no connection to " + brokerUrl));
  client.on("error", (e) => setState("error", String(e && e.message ? e.message : e)));
  client.on("message", (topic, payload) => {
    let doc = null;
    if (payload.length) {
      try {
        doc = JSON.parse(new TextDecoder().decode(payload));
      } catch (e) {
        return; // not ours
      }
      if (!doc || doc.schema !== 1) return; // a schema this page does not know
    }
    let m;
    if ((m = /^(.+)\/court\/(\d+)$/.exec(topic))) {
      showCourt(venueFor(m[1]), parseInt(m[2], 10), doc);
    } else if ((m = /^(.+)\/results\/ended$/.exec(topic))) {
      if (!doc) return;
      const venue = venueFor(m[1]);
      venue.results.set(doc.id, doc);
      showResults(venue);
    } else if ((m = /^(.+)\/results$/.exec(topic))) {
      // The day's list replaces what the page had: a new day starts empty.
      const venue = venueFor(m[1]);
      venue.results = new Map(((doc && doc.matches) || []).map((match) => [match.id, match]));
      showResults(venue);
    } else if ((m = /^(.+)\/status$/.exec(topic))) {
      const status = venueFor(m[1]).el.querySelector(".status");
      status.dataset.state = doc && doc.state === "online" ? "online" : "offline";
      status.textContent = doc ? doc.state : "offline";
    }
  });
})();
