<?php
// The releases manifest: per channel code the newest release, read and checked as a whole. A
// manifest with any fault is refused, so a typo never reaches clients as an unintended rule.
declare(strict_types=1);

require_once __DIR__ . '/record.php';
require_once __DIR__ . '/versions.php';

/** Members of one release: required, or the default an absent member takes. */
const QU_RELEASE_MEMBERS = [
    'version' => null,
    'notes' => '',
    'update_type' => 1,
    'url' => null,
    'sha256' => null,
    'size' => null,
    'rollout' => 100,
    'min_client' => '',
    'max_client' => '',
    'record' => '',     // the signed release record, as signed
    'signature' => '',  // the text of its minisign signature file
];

/**
 * Reads and checks a manifest file.
 * @return array{0: ?array, 1: string[]} the manifest (null when refused) and its faults
 */
function qu_load_manifest(string $path): array
{
    $text = @file_get_contents($path);
    if ($text === false) {
        return [null, ["cannot read $path"]];
    }
    $data = json_decode($text, true);
    if (!is_array($data)) {
        return [null, ["$path is not a JSON object: " . (json_last_error() ? json_last_error_msg() : 'wrong type')]];
    }
    return qu_check_manifest($data);
}

/** @return array{0: ?array, 1: string[]} */
function qu_check_manifest(array $data): array
{
    $errors = [];
    foreach (array_diff(array_keys($data), ['default_channel', 'charset', 'channels']) as $key) {
        $errors[] = "unknown member \"$key\"";
    }
    $charset = $data['charset'] ?? 'UTF-8';
    // ANSI code pages keep ASCII as it is; UTF-16 and the like would break the JSON text.
    if (!is_string($charset) || @iconv('UTF-8', $charset, 'az09{}"\\') !== 'az09{}"\\') {
        $errors[] = 'charset: must be an ASCII-compatible character set iconv knows';
        $charset = 'UTF-8';
    }
    $channels = [];
    if (!isset($data['channels']) || !is_array($data['channels']) || $data['channels'] === []
        || qu_is_list($data['channels'])) {
        $errors[] = 'channels: an object of channel code to release is required';
    } else {
        foreach ($data['channels'] as $code => $release) {
            $code = (string)$code;  // JSON object keys that look like numbers arrive as integers
            if (!qu_is_channel_code($code)) {
                $errors[] = "channels: \"$code\" is not a decimal channel code";
                continue;
            }
            $channels[$code] = qu_check_release("channel $code", $release, $charset, $errors);
            qu_check_record("channel $code", $code, $channels[$code], $errors);
        }
    }
    $default = $data['default_channel'] ?? null;
    $default = is_int($default) ? (string)$default : $default;
    if (!is_string($default) || !isset($channels[$default])) {
        $errors[] = 'default_channel: must name one of the channels';
    }
    if ($errors) {
        return [null, $errors];
    }
    return [['default_channel' => $default, 'charset' => $charset, 'channels' => $channels], []];
}

/** A JSON array rather than an object (both arrive as PHP arrays). */
function qu_is_list(array $a): bool
{
    return array_keys($a) === range(0, count($a) - 1);
}

function qu_is_channel_code(string $code): bool
{
    // as the client writes it: plain decimal, no leading zero
    return preg_match('/^(0|-?[1-9]\d{0,9})$/D', $code) === 1 && abs((int)$code) <= QU_INT_MAX;
}

/** Checks one release, adding its faults to $errors; returns it with every member present. */
function qu_check_release(string $where, $release, string $charset, array &$errors): array
{
    if (!is_array($release) || ($release !== [] && qu_is_list($release))) {
        $errors[] = "$where: a release object is required";
        return [];
    }
    foreach (array_diff(array_keys($release), array_keys(QU_RELEASE_MEMBERS)) as $key) {
        $errors[] = "$where: unknown member \"$key\"";
    }
    $r = [];
    foreach (QU_RELEASE_MEMBERS as $name => $default) {
        if (!isset($release[$name]) && $default === null) {
            $errors[] = "$where: $name is missing";
        }
        $r[$name] = $release[$name] ?? $default;
    }
    $fault = function (string $member, string $text) use ($where, &$errors) {
        $errors[] = "$where: $member $text";
    };
    foreach (['version', 'min_client', 'max_client'] as $name) {
        $optional = $name !== 'version';
        if (is_string($r[$name]) && ($optional && $r[$name] === '' || qu_is_version($r[$name]))) {
            continue;
        }
        if ($r[$name] !== null) {
            $fault($name, 'must be a version such as "2.0.52.0"');
        }
        $r[$name] = '';
    }
    if ($r['min_client'] !== '' && $r['max_client'] !== ''
        && qu_compare_versions($r['min_client'], $r['max_client']) > 0) {
        $fault('min_client', 'is above max_client');
    }
    if (!is_string($r['notes'])) {
        $fault('notes', 'must be a text');
    } elseif (@iconv('UTF-8', $charset, $r['notes']) === false) {
        $fault('notes', "cannot be written in the charset $charset");
    }
    if (is_int($r['update_type']) || (is_string($r['update_type']) && preg_match('/^\d{1,9}$/D', $r['update_type']))) {
        $r['update_type'] = (string)(int)$r['update_type'];
    } else {
        $fault('update_type', 'must be a whole number (2: silent update)');
    }
    if (is_string($r['url'])) {
        $urlFault = qu_package_url_fault($r['url']);
        if ($urlFault !== null) {
            $fault('url', $urlFault);
        }
    } elseif ($r['url'] !== null) {
        $fault('url', 'must be a text');
    }
    if (is_string($r['sha256']) && preg_match('/^[0-9a-fA-F]{64}$/D', $r['sha256'])) {
        $r['sha256'] = strtolower($r['sha256']);
    } elseif ($r['sha256'] !== null) {
        $fault('sha256', 'must be 64 hexadecimal digits');
    }
    if ($r['size'] !== null && (!is_int($r['size']) || $r['size'] <= 0)) {
        $fault('size', 'must be the package size in bytes');
    }
    if (!(is_int($r['rollout']) || is_float($r['rollout'])) || $r['rollout'] < 0 || $r['rollout'] > 100) {
        $fault('rollout', 'must be a percentage from 0 to 100');
    }
    return $r;
}

/**
 * The signed record must say what the manifest says (the client refuses an answer whose plain
 * members contradict it) and be meant for the channel that serves it.
 */
function qu_check_record(string $where, string $code, array $r, array &$errors): void
{
    if (!is_string($r['record'] ?? null) || !is_string($r['signature'] ?? null)) {
        $errors[] = "$where: record and signature must be texts";
        return;
    }
    if ($r['record'] === '' && $r['signature'] === '') {
        return;  // an unsigned release: only clients built for unsigned servers take it
    }
    if ($r['record'] === '' || $r['signature'] === '') {
        $errors[] = "$where: record and signature go together";
        return;
    }
    $record = qu_parse_record($r['record']);
    if ($record === null) {
        $errors[] = "$where: record is not a release record (version, url, sha256, size, type, channel, expires)";
        return;
    }
    $same = [
        'version' => $record['version'] === $r['version'],
        'url' => $record['url'] === $r['url'],
        'sha256' => is_string($r['sha256']) && strtolower($record['sha256']) === strtolower($r['sha256']),
        'size' => $record['size'] === $r['size'],
        'update_type' => $record['type'] === $r['update_type'],
    ];
    foreach ($same as $member => $agrees) {
        if (!$agrees) {
            $errors[] = "$where: record says another $member than the manifest";
        }
    }
    if ($record['channels'] !== null && !in_array($code, $record['channels'], true)) {
        $errors[] = "$where: record is for channel {$record['channel']}, not $code";
    }
}

/**
 * Why the client could not use a package URL, or null. It sends the URL as it stands and names
 * the local package after its last segment, so the URL takes no query, fragment or blank.
 */
function qu_package_url_fault(string $url): ?string
{
    if (!preg_match('~^https?://[^\x00-\x20\x7f-\xff/?#]+/[\x21-\x7e]*$~iD', $url)) {
        return 'must be an http:// or https:// address of printable ASCII without blanks';
    }
    if (strpbrk($url, '?#') !== false) {
        return 'must not carry a query or fragment (the client takes them into the file name)';
    }
    if (!preg_match('~/[^/\\\\:]+\.(exe|msi)$~iD', $url)) {
        return 'must end in the package\'s file name, .exe or .msi';
    }
    return null;
}
