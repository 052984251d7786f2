// Audit: which keys and bittings turn which locks (interchange, incidental masters, cut-down risks,
// existing keys), and the locks to rekey when a key is lost.
import type { ViewDef } from '../../components/view';
import { AuditView } from './audit_view';

export const auditView: ViewDef = {
  id: 'audit',
  title: 'Audit',
  hint: 'Interchange, incidental masters, cut-down risks, and the locks to rekey when a key is lost',
  needsProject: true,
  component: AuditView,
};
