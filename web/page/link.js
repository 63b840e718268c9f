// The configuration as the program holds it, asked at its next poll or delay, and Copy
// link, which copies a link with it (and the speed).
//
// Adds to temporaPage: configuration, wantsConfiguration and giveConfiguration (the
// program's).
(function (page) {
  'use strict';
  const copyLink = page.byId('copy');
  const linkText = page.byId('link');
  const wanted = []; // who waits for the program's configuration

  // A refused lesson started nothing: its configuration is the teacher's own text, never
  // what the program would write before it started.
  function configuration() {
    if (page.state === 'refused') return Promise.resolve(page.setting('lesson'));
    return new Promise((resolve) => {
      wanted.push(resolve);
      page.wake();
      page.askWhileWaiting();
    });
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
    configuration,
    wantsConfiguration: () => wanted.length > 0,
    giveConfiguration(text) {
      for (const resolve of wanted.splice(0)) resolve(text);
    },
  });
})(temporaPage);
