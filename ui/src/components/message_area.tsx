// The message strip (the newest result or error) and the notice panel (About, the guide).
import { messages, clearMessage, closeNotice } from '../state/messages';
import { useStore } from './use_store';

export function MessageArea() {
  const { message } = useStore(messages);
  return (
    <div id="message" class={message ? `message ${message.kind}` : 'message'} role={message?.kind === 'error' ? 'alert' : 'status'}>
      {!message && <span class="message-text muted">Ready.</span>}
      {message && (
        <>
          <span class="message-text">{message.text}</span>
          <button type="button" class="plain" onClick={clearMessage} aria-label="Dismiss the message">×</button>
        </>
      )}
    </div>
  );
}

export function NoticePanel() {
  const { notice } = useStore(messages);
  if (!notice) return null;
  return (
    <section id="notice" class="notice card" aria-labelledby="notice-title">
      <div class="notice-head">
        <h2 id="notice-title">{notice.title}</h2>
        <button type="button" onClick={closeNotice}>Close</button>
      </div>
      <div id="notice-body">{notice.lines.map((line, i) => <p key={i}>{line}</p>)}</div>
    </section>
  );
}
