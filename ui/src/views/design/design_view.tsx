import { useStore } from '../../components/use_store';
import { designStore } from '../../state/design';
import { projectStore } from '../../state/project';

export function DesignView() {
  const { project } = useStore(projectStore);
  const { design, error } = useStore(designStore);
  if (!project) return null;
  return (
    <section class="card">
      <h2>System</h2>
      {error && <p class="bad-text">{error}</p>}
      {design && <p>{design.nodes.length} keys</p>}
    </section>
  );
}
