// The page side of the web host (given to emcc as --pre-js): the canvas, the first pointer and the
// keys as queued events, Web Audio once the page has had a touch or a key (quiet while the page is
// hidden, closed when the game ends), and full screen with the screen kept awake on phones.
var GlissaraPage = (function () {
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var image = context.createImageData(240, 320);
  var events = [];
  var pointer = null;  // the id of the pointer that is the stylus, while it touches
  var audio = null;
  var audioNext = 0;  // where the next waveform block starts on the audio clock
  var fileSource = null;
  var over = false;  // the program has ended: no sound opens again

  // Handheld key codes of the browser's keys (KeyboardEvent.code). 1, 2, 3 stand in for F1-F3,
  // which some browsers keep for themselves. Tab is fast-forward, which the platform keeps.
  var keyCodes = {
    Tab: 0x09,
    ArrowUp: 0x26, ArrowDown: 0x28, ArrowLeft: 0x25, ArrowRight: 0x27, Enter: 0x0D, NumpadEnter: 0x0D,
    F1: 0xC3, F2: 0xC4, F3: 0xC5, Digit1: 0xC3, Digit2: 0xC4, Digit3: 0xC5, Numpad1: 0xC3, Numpad2: 0xC4,
    Numpad3: 0xC5, Space: 0x20, Escape: 0x1B, Backspace: 0x08
  };
  function keyCode(code) {
    if (keyCodes[code]) return keyCodes[code];
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
    if (/^Digit[04-9]$/.test(code)) return code.charCodeAt(5);
    return 0;
  }

  // The screen pixel under the pointer, through whatever scale the page gives the canvas.
  function screenPoint(e) {
    var r = canvas.getBoundingClientRect();
    var x = Math.floor((e.clientX - r.left) * 240 / r.width);
    var y = Math.floor((e.clientY - r.top) * 320 / r.height);
    return [Math.min(239, Math.max(0, x)), Math.min(319, Math.max(0, y))];
  }

  function unlockAudio() {
    if (over || document.hidden) return;
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio = new Context({ sampleRate: 11025 });
      } catch (e) {
        try { audio = new Context(); } catch (e2) { return; }
      }
    }
    if (audio.state === 'suspended') audio.resume().catch(function () {});
  }
  ['pointerdown', 'keydown', 'touchend', 'click'].forEach(function (type) {
    window.addEventListener(type, unlockAudio, true);
  });

  // A hidden page plays nothing: the device is suspended (what the game mixes meanwhile is
  // dropped, as before the first touch) and resumed when the page is shown again.
  document.addEventListener('visibilitychange', function () {
    if (!audio || over) return;
    if (document.hidden) audio.suspend().catch(function () {});
    else audio.resume().catch(function () {});
  });

  // The corner button (touch screens) enters full screen, and play keeps the screen awake where
  // the browser allows it: the lock is taken at a touch and let go after five minutes without one
  // (a hidden page loses it by itself and takes it again at the next touch).
  var wake = { lock: null, timer: 0 };
  function keepAwake() {
    if (!navigator.wakeLock || over || document.hidden) return;
    clearTimeout(wake.timer);
    wake.timer = setTimeout(function () {
      if (wake.lock) wake.lock.release().catch(function () {});
      wake.lock = null;
    }, 5 * 60 * 1000);
    if (wake.lock) return;
    wake.lock = 'asking';
    navigator.wakeLock.request('screen').then(function (lock) {
      wake.lock = lock;
      lock.addEventListener('release', function () { if (wake.lock === lock) wake.lock = null; });
    }, function () { wake.lock = null; });
  }
  window.addEventListener('pointerdown', keepAwake, true);
  var fullscreenButton = document.getElementById('fullscreen');
  if (fullscreenButton) {
    fullscreenButton.addEventListener('click', function () {
      var root = document.documentElement;
      if (root.requestFullscreen) {
        root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
          if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(function () {});
        }, function () {});
      }
      keepAwake();
    });
    fullscreenButton.addEventListener('pointerdown', function (e) { e.stopPropagation(); });
  }

  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    // A touch of the screen gives the keys back to the game (the default that would move the
    // focus is prevented).
    if (document.activeElement && document.activeElement !== document.body && document.activeElement.blur) {
      document.activeElement.blur();
    }
    if (pointer !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    pointer = e.pointerId;
    try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
    var p = screenPoint(e);
    events.push([1, p[0], p[1]]);
  });
  canvas.addEventListener('pointermove', function (e) {
    if (e.pointerId !== pointer) return;
    var p = screenPoint(e);
    events.push([2, p[0], p[1]]);
  });
  function lift(e) {
    if (e.pointerId !== pointer) return;
    pointer = null;
    var p = screenPoint(e);
    events.push([3, p[0], p[1]]);
  }
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
  canvas.addEventListener('lostpointercapture', lift);
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  function onKey(e) {
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    // The keys of the page's own controls while one has the focus (the online chooser's) are theirs.
    if (e.target && e.target.closest && e.target.closest('#online-chooser')) return;
    var code = keyCode(e.code);
    if (!code) return;
    e.preventDefault();
    if (!e.repeat) events.push([e.type === 'keydown' ? 4 : 5, code]);
  }
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  // Tab released in another window or tab must not leave the game fast-forwarding.
  window.addEventListener('blur', function () { events.push([5, 0x09]); });

  // The host's room, from the game's line that names it ("Room CODE: ...").
  function roomOf(text) {
    var room = /^Room ([0-9A-Z]{5}-[0-9A-Z]{5}): /.exec(text);
    return room ? room[1] : '';
  }

  // The game's words for the desktop, as a page says them: a link is shared, not a command.
  function pageWords(text) {
    var room = roomOf(text);
    if (!room) return text;
    var colour = /you play (Red|Blue)/i.exec(text);
    var playing = colour ? ' (you play ' + colour[1] + ')' : '';
    if (/--join/.test(text)) return 'Room ' + room + ' is open: send your friend its link' + playing;
    var rest = text.slice(('Room ' + room + ': ').length);
    if (/^waiting for your friend/.test(rest)) return 'Waiting for your friend' + playing + ': send them this link';
    return rest.charAt(0).toUpperCase() + rest.slice(1);
  }

  function status(text) {
    var line = document.getElementById('message');
    if (line) line.textContent = text;
  }

  // The program has ended (QUIT, or any other way): the page says so and lets the audio device go.
  // A message the program showed last (a refused start) stays above it.
  function ended(text) {
    var line = document.getElementById('message');
    if (line) {
      if (!over) line.textContent = line.textContent ? line.textContent + '\n' + text : text;
      line.classList.add('final');
    }
    document.body.classList.add('final');
    if (over) return;
    over = true;
    events.length = 0;
    if (fileSource) {
      try { fileSource.stop(); } catch (e) {}
      fileSource = null;
    }
    if (audio && audio.state !== 'closed') audio.close().catch(function () {});
    if (wake.lock && wake.lock !== 'asking') wake.lock.release().catch(function () {});
    wake.lock = null;
    clearTimeout(wake.timer);
  }

  return {
    events: events,
    draw: function (rgba) {
      image.data.set(HEAPU8.subarray(rgba, rgba + 240 * 320 * 4));
      context.putImageData(image, 0, 0);
    },
    message: function (caption, text) { status(caption + ': ' + pageWords(text)); },
    // Online play's line: what the game says, and for the host the room's link to send.
    onlineStatus: function (text) {
      var line = document.getElementById('online-status');
      if (line) line.textContent = pageWords(text);
      var room = roomOf(text);
      var link = document.getElementById('online-link');
      if (room && link) {
        // The friend's page goes to this page's relay.
        var query = new URLSearchParams(location.search);
        var friend = new URLSearchParams();
        friend.set('room', room);
        if (query.get('relay')) friend.set('relay', query.get('relay'));
        link.href = location.origin + location.pathname + '?' + friend.toString();
        link.textContent = link.href;
        document.getElementById('online-copy').hidden = false;
        document.getElementById('online-host').hidden = true;
        // The host's page becomes the room's link too: reloaded, it takes its kept seat back.
        query.delete('online');
        query.delete('ends');
        query.set('room', room);
        history.replaceState(null, '', location.pathname + '?' + query.toString());
      }
    },
    ended: function () { ended('The game has ended. Reload the page to play again.'); },
    stopped: ended,
    samplesPlayed: 0,  // samples handed to the audio device, for the tests
    audioState: function () { return audio ? audio.state : 'none'; },
    // The first count values of the runtime's generator seeded with seed, for the tests.
    randomDraws: function (seed, count) {
      var at = Module._WebRandomDraws(seed >>> 0, count) >> 2;
      return Array.from(HEAP32.subarray(at, at + count));
    },
    // The computer's choice of level (0 EASY, 1 NORMAL, 2 HARD) at clock for stones
    // [{slot, team, x, y}], by the game's own chooser, for the tests: [aimX, aimY, spin, power,
    // sweepMode, sweeperOne, sweeperTwo, strength, boost, drift], or null for a refused layout.
    computerChoice: function (level, clock, deliveryIndex, humanTeam, stones) {
      var input = Module._malloc(64 * 4), output = Module._malloc(10 * 4);
      HEAPF32.fill(0, input >> 2, (input >> 2) + 64);
      stones.forEach(function (s) { HEAPF32.set([1, s.team, s.x, s.y], (input >> 2) + 4 * s.slot); });
      var ok = Module._ComputerChoiceProbe(level, clock, deliveryIndex, humanTeam, input, output);
      var out = ok ? Array.from(HEAPF32.subarray(output >> 2, (output >> 2) + 10)) : null;
      Module._free(input);
      Module._free(output);
      return out;
    },
    audioQueue: function (samples, count) {
      if (!audio || audio.state !== 'running' || document.hidden) return;
      this.samplesPlayed += count;
      var buffer = audio.createBuffer(1, count, 11025);
      var channel = buffer.getChannelData(0);
      var first = samples >> 1;
      for (var i = 0; i < count; i++) channel[i] = HEAP16[first + i] / 32768;
      var source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      // Keep the queue short if the audio clock drifts from the game's.
      var now = audio.currentTime;
      if (audioNext < now + 0.02 || audioNext > now + 1) audioNext = now + 0.05;
      source.start(audioNext);
      audioNext += count / 11025;
    },
    audioClose: function () { audioNext = 0; },
    filePlay: function (samples, bytes, rate, channels, bits) {
      this.fileStop();
      // Started while hidden, a sound file waits in the suspended device for the page's return.
      if (!audio || over || (audio.state !== 'running' && !(audio.state === 'suspended' && document.hidden))) return;
      var frameBytes = channels * bits / 8;
      var frames = Math.floor(bytes / frameBytes);
      if (frames <= 0) return;
      var buffer = audio.createBuffer(channels, frames, rate);
      for (var c = 0; c < channels; c++) {
        var out = buffer.getChannelData(c);
        for (var i = 0; i < frames; i++) {
          var at = samples + i * frameBytes + c * (bits / 8);
          out[i] = bits === 8 ? (HEAPU8[at] - 128) / 128 : ((HEAPU8[at] | (HEAPU8[at + 1] << 8)) << 16 >> 16) / 32768;
        }
      }
      fileSource = audio.createBufferSource();
      fileSource.buffer = buffer;
      fileSource.connect(audio.destination);
      fileSource.start();
    },
    fileStop: function () {
      if (fileSource) {
        try { fileSource.stop(); } catch (e) {}
        fileSource = null;
      }
    },
    status: status
  };
})();

Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
Module.onAbort = function (what) { GlissaraPage.stopped('The game stopped: ' + what + '. Reload the page to play again.'); };
Module.onExit = function () { GlissaraPage.ended(); };
