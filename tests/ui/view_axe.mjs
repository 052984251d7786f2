// axe-core over the view area alone (#view): the frame around it is checked by its own tests.
// Gives the serious and critical findings, empty when there are none.
export async function viewFindings(app) {
  await app.checkAccessibility(); // loads axe-core into the page
  const found = await app.page.evaluate(async () => {
    const r = await window.axe.run('#view', { resultTypes: ['violations'] });
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) }));
  });
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}
