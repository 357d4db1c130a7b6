<?php
// The check's decision and its answer: which release, if any, a client's query gets, written in the
// JSON form the client reads. Anything the client cannot use is answered with "no update".
declare(strict_types=1);

require_once __DIR__ . '/manifest.php';
require_once __DIR__ . '/rollout.php';

/**
 * The values of the client's query the decision needs, or null when the query is malformed.
 * @param array $query the parsed query string ($_GET); values may be arrays ("mid[]=1")
 */
function qu_read_query(array $query): ?array
{
    $valid = [
        'mid' => function (string $v): bool { return preg_match('/^\d{0,10}$/D', $v) === 1; },  // empty: id 0
        'cid' => function (string $v): bool { return preg_match('/^-?\d{1,10}$/D', $v) === 1; },
        'ver' => 'qu_is_version',
    ];
    $values = [];
    foreach ($valid as $name => $isValid) {
        $value = $query[$name] ?? null;
        if (!is_string($value) || !$isValid($value)) {
            return null;
        }
        $values[$name] = $value;
    }
    return $values;
}

/** The channel's release when this client is to get it, else null. */
function qu_pick_release(array $manifest, array $client): ?array
{
    $release = $manifest['channels'][$client['cid']] ?? $manifest['channels'][$manifest['default_channel']];
    $ver = $client['ver'];
    $admitted = qu_compare_versions($release['version'], $ver) > 0
        && ($release['min_client'] === '' || qu_compare_versions($ver, $release['min_client']) >= 0)
        && ($release['max_client'] === '' || qu_compare_versions($ver, $release['max_client']) <= 0)
        && qu_rollout_admits($client['mid'], $release['version'], $release['rollout']);
    return $admitted ? $release : null;
}

/**
 * The answer's JSON text. The client reads the texts' bytes in its ANSI code page, so they are
 * converted to the manifest's charset and written as raw bytes; \u escapes would reach it as UTF-8.
 */
function qu_answer_json(?array $release, string $charset = 'UTF-8'): string
{
    $members = [
        'version_number' => $release['version'] ?? '',
        'version_explain' => $release === null ? '' : (string)iconv('UTF-8', $charset, $release['notes']),
        'update_type' => $release['update_type'] ?? '',
        'file_32' => $release['url'] ?? '',
    ];
    if ($release !== null) {
        $members['file_32_sha256'] = $release['sha256'];
    }
    if ($release !== null && ($release['record'] ?? '') !== '') {
        // Forwarded unchanged: the client verifies these bytes against the publisher's keys.
        $members['release_record'] = $release['record'];
        $members['release_signature'] = $release['signature'];
    }
    $parts = [];
    foreach ($members as $name => $text) {
        $parts[] = '"' . $name . '":' . qu_json_bytes($text);
    }
    return '{' . implode(',', $parts) . '}';
}

/** A JSON string of raw bytes: only the quote, backslash and control bytes are escaped. */
function qu_json_bytes(string $bytes): string
{
    return '"' . preg_replace_callback('/["\\\\\x00-\x1f]/', function (array $m): string {
        $escapes = ['"' => '\\"', '\\' => '\\\\', "\n" => '\\n', "\r" => '\\r', "\t" => '\\t'];
        return $escapes[$m[0]] ?? sprintf('\\u%04x', ord($m[0]));
    }, $bytes) . '"';
}

/** The answer the client reads as "no update": every member empty. */
function qu_no_update_json(): string
{
    return qu_answer_json(null);
}
