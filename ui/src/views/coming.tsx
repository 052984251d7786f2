// The stand-in of a view that is not built yet.
export function Coming({ title, what }: { title: string; what: string }) {
  return (
    <section class="card coming" aria-label={title}>
      <h2>{title}</h2>
      <p>{what}</p>
      <p class="muted">This view is coming in the next release of Tolvik.</p>
    </section>
  );
}
