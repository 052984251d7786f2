// The message strip: the newest result or error.
import { messages, clearMessage } from '../state/messages';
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
