<?php
// Signed release records as the client reads them, and their minisign signatures (Ed25519 through
// PHP's sodium). The record is "name=value" lines: version, url, sha256, size, type, channel
// (codes separated by commas, or "*") and expires (UTC, 2027-01-31T00:00:00Z), each exactly once.
declare(strict_types=1);

require_once __DIR__ . '/versions.php';

/** The record's fields, or null when it is not a record the client takes. */
function qu_parse_record(string $text): ?array
{
    $patterns = [
        'version' => '/^\d{1,9}(\.\d{1,9}){0,3}$/D',
        'url' => '~^https?://[\x21-\x7e]+$~iD',
        'sha256' => '/^[0-9a-fA-F]{64}$/D',
        'size' => '/^\d{1,16}$/D',
        'type' => '/^\d{1,9}$/D',
        'channel' => '/^(\*|\d{1,10}(,\d{1,10})*)$/D',
        'expires' => '/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/D',
    ];
    $fields = [];
    foreach (preg_split('/\n/', $text) as $line) {
        $line = preg_replace('/\r$/D', '', $line);
        if ($line === '') {
            continue;
        }
        if (!preg_match('/^([a-z0-9]+)=([\x20-\x7e]*)$/D', $line, $m) || !isset($patterns[$m[1]])
            || isset($fields[$m[1]]) || !preg_match($patterns[$m[1]], $m[2])) {
            return null;
        }
        $fields[$m[1]] = $m[2];
    }
    if (count($fields) !== count($patterns) || (int)$fields['size'] <= 0) {
        return null;
    }
    $expires = DateTimeImmutable::createFromFormat('!Y-m-d\TH:i:s\Z', $fields['expires'], new DateTimeZone('UTC'));
    if ($expires === false || $expires->format('Y-m-d\TH:i:s\Z') !== $fields['expires']) {
        return null;  // the 30th of February and the like
    }
    $fields['size'] = (int)$fields['size'];
    $fields['expires_at'] = $expires->getTimestamp();
    $fields['channels'] = $fields['channel'] === '*' ? null : explode(',', $fields['channel']);
    return $fields;
}

/** A minisign public key (the base64 line, or a .pub file's text): [key id, key] or null. */
function qu_parse_public_key(string $text): ?array
{
    foreach (preg_split('/\r?\n/', trim($text)) as $line) {
        $bytes = base64_decode(trim($line), true);
        if ($bytes !== false && strlen($bytes) === 42 && substr($bytes, 0, 2) === 'Ed') {
            return [substr($bytes, 2, 8), substr($bytes, 10)];
        }
    }
    return null;
}

/** The key id as minisign prints it. */
function qu_key_id_text(string $id): string
{
    return strtoupper(bin2hex(strrev($id)));
}

/**
 * Verifies a minisign signature file's text over the record with the trusted keys.
 * @param array $keys [key id, key] pairs
 * @return array{0: ?string, 1: ?string} the signer's key id text, and the fault (null when valid)
 */
function qu_verify_record_signature(string $record, string $signature, array $keys): array
{
    $lines = preg_split('/\r?\n/', rtrim($signature, "\r\n"));
    if (count($lines) !== 4 || strpos($lines[0], 'untrusted comment:') !== 0
        || strpos($lines[2], 'trusted comment: ') !== 0) {
        return [null, 'is not a minisign signature file'];
    }
    $first = base64_decode($lines[1], true);
    $global = base64_decode($lines[3], true);
    if ($first === false || strlen($first) !== 74 || $global === false || strlen($global) !== 64
        || !in_array(substr($first, 0, 2), ['ED', 'Ed'], true)) {
        return [null, 'is not a minisign signature file'];
    }
    $id = substr($first, 2, 8);
    $sig = substr($first, 10);
    $key = null;
    foreach ($keys as [$keyId, $publicKey]) {
        if ($keyId === $id) {
            $key = $publicKey;
        }
    }
    if ($key === null) {
        return [qu_key_id_text($id), 'is by key ' . qu_key_id_text($id) . ', which is not one of the keys given'];
    }
    $message = $first[1] === 'D' ? sodium_crypto_generichash($record, '', 64) : $record;
    $comment = substr($lines[2], strlen('trusted comment: '));
    if (!sodium_crypto_sign_verify_detached($sig, $message, $key)
        || !sodium_crypto_sign_verify_detached($global, $sig . $comment, $key)) {
        return [qu_key_id_text($id), 'does not verify: the record or its trusted comment was changed after signing'];
    }
    return [qu_key_id_text($id), null];
}
