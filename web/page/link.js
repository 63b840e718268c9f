// The page's requests of the program, answered at its next poll or delay (or at once when
// it waits idle, or after its end), and Copy link, which copies a link with the
// configuration (and the speed).
//
// Adds to temporaPage: ask, configuration; nextRequest, takeRequest, answer (the program's).
(function (page) {
  'use strict';
  const copyLink = page.byId('copy');
  const linkText = page.byId('link');
  const asked = []; // requests not yet taken: {text, resolve}
  const taken = []; // taken, not yet answered

  // Resolves with the program's answer to request.
  function ask(text) {
    return new Promise((resolve) => {
      asked.push({ text, resolve });
      page.wake();
      page.askWhileWaiting();
    });
  }

  // A refused lesson started nothing: its configuration is the teacher's own text, never
  // what the program would write before it started.
  function configuration() {
    if (page.state === 'refused') return Promise.resolve(page.setting('lesson'));
    return ask('configuration');
  }

  async function copyConfiguration() {
    const text = await configuration();
    const link = location.href.split('#')[0] + '#' + page.address({ lesson: text, speed: page.settingsNow().speed });
    if (link.length > page.LongestAddress) {
      page.say(`The configuration makes a link of ${link.length} characters, more than the ${page.LongestAddress} a link carries safely: no link was made.`);
      return;
    }
    try {
      await navigator.clipboard.writeText(link);
      linkText.hidden = true;
      copyLink.textContent = 'Link copied';
    } catch (e) {
      // Refused (from file://, say): the link is shown to be copied by hand.
      linkText.value = link;
      linkText.hidden = false;
      copyLink.textContent = 'Copy the link below';
    }
    page.fit();
    setTimeout(() => { copyLink.textContent = 'Copy link'; }, 2000);
  }

  copyLink.addEventListener('click', (e) => {
    page.afterUse(e);
    copyConfiguration();
  });
  linkText.addEventListener('focus', () => linkText.select());
  linkText.addEventListener('copy', () => setTimeout(() => page.byId('screen').focus()));
  // A refused lesson, or none started: no link to copy.
  page.addEventListener('messages', (e) => { copyLink.disabled = e.detail.refused; });
  page.addEventListener('stopped', () => { copyLink.disabled = page.state !== 'ended'; });

  Object.assign(page, {
    ask,
    configuration,
    // The next request (queued: the one at the head of the keys, a step back), null when none.
    nextRequest(queued) {
      if (queued) {
        const k = page.peekKey();
        return k && k.request ? k.request : null;
      }
      return asked.length ? asked[0].text : null;
    },
    takeRequest(queued) {
      if (queued) return page.takeKey().request;
      const r = asked.shift();
      taken.push(r);
      return r.text;
    },
    answer(text) {
      const r = taken.shift();
      if (r) r.resolve(text);
    },
  });
})(temporaPage);
