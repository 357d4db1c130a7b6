<?php
// Checks a releases manifest before it goes live: the manifest's rules (each signed record says
// what its release says), every record's signature against the publisher's public keys and its
// expiry, then every package as the client will fetch it (status 200 without a redirect, the
// size and SHA-256 of the manifest and so of the record), and prints the rollout table.
// Exit status: 0 all good, 1 a fault, 2 a bad command line.
// Usage: php release_check.php --key minisign.pub [--key next.pub] [MANIFEST]
//        php release_check.php --allow-unsigned [MANIFEST]   (for clients built without keys)
// MANIFEST defaults to releases.json beside this file.
declare(strict_types=1);

require_once __DIR__ . '/lib/manifest.php';

/**
 * Fetches a package as the client does and measures it.
 * @return array{0: ?int, 1: ?string, 2: ?string} size, SHA-256, fault
 */
function qu_measure_package(string $url): array
{
    // The client follows no redirection: a moved package is a failed download for it.
    $context = stream_context_create(['http' => ['follow_location' => 0, 'ignore_errors' => true, 'timeout' => 60]]);
    $stream = @fopen($url, 'rb', false, $context);
    if ($stream === false) {
        return [null, null, 'cannot be fetched: ' . (error_get_last()['message'] ?? 'no answer')];
    }
    $headers = stream_get_meta_data($stream)['wrapper_data'] ?? [];
    $status = preg_match('~^HTTP/\S+\s+(\d+)~', $headers[0] ?? '', $m) ? (int)$m[1] : 0;
    if ($status !== 200) {
        fclose($stream);
        return [null, null, "is answered with HTTP status $status, not 200"];
    }
    $hash = hash_init('sha256');
    $size = 0;
    while (!feof($stream)) {
        $block = fread($stream, 1 << 20);
        if ($block === false) {
            fclose($stream);
            return [null, null, 'broke off while being read'];
        }
        hash_update($hash, $block);
        $size += strlen($block);
    }
    fclose($stream);
    return [$size, hash_final($hash), null];
}

function qu_client_range(array $release): string
{
    if ($release['min_client'] === '' && $release['max_client'] === '') {
        return 'all';
    }
    return ($release['min_client'] ?: 'any') . ' - ' . ($release['max_client'] ?: 'any');
}

/** Why clients would refuse the release's signed record, or null; $signer gets the key id. */
function qu_record_fault(array $release, array $keys, bool $allowUnsigned, ?string &$signer): ?string
{
    $signer = null;
    if ($release['record'] === '') {
        return $allowUnsigned ? null : 'carries no signed record: clients with release keys refuse it';
    }
    [$signer, $fault] = qu_verify_record_signature($release['record'], $release['signature'], $keys);
    if ($fault !== null) {
        return "signature $fault";
    }
    $record = qu_parse_record($release['record']);
    if ($record['expires_at'] <= time()) {
        return "record expired at {$record['expires']}: sign it again with a later expiry";
    }
    return null;
}

/** @return ?array{0: array, 1: bool, 2: string} keys, allow-unsigned, manifest path; null: usage */
function qu_release_check_arguments(array $argv): ?array
{
    $keys = [];
    $allowUnsigned = false;
    $path = null;
    for ($i = 1; $i < count($argv); ++$i) {
        if ($argv[$i] === '--key' && isset($argv[$i + 1])) {
            $text = @file_get_contents($argv[++$i]);
            $key = qu_parse_public_key($text === false ? $argv[$i] : $text);
            if ($key === null) {
                fwrite(STDERR, "{$argv[$i]} is not a minisign public key\n");
                return null;
            }
            $keys[] = $key;
        } elseif ($argv[$i] === '--allow-unsigned') {
            $allowUnsigned = true;
        } elseif ($path === null && $argv[$i] !== '' && $argv[$i][0] !== '-') {
            $path = $argv[$i];
        } else {
            return null;
        }
    }
    if (!$keys && !$allowUnsigned) {
        return null;
    }
    return [$keys, $allowUnsigned, $path ?? __DIR__ . '/releases.json'];
}

function qu_release_check(array $argv): int
{
    $arguments = qu_release_check_arguments($argv);
    if ($arguments === null) {
        fwrite(STDERR, "usage: php release_check.php --key minisign.pub [--key next.pub] [MANIFEST]\n"
            . "       php release_check.php --allow-unsigned [MANIFEST]\n");
        return 2;
    }
    [$keys, $allowUnsigned, $path] = $arguments;
    [$manifest, $errors] = qu_load_manifest($path);
    foreach ($errors as $error) {
        echo "manifest: $error\n";
    }
    if ($manifest === null) {
        return 1;
    }
    $rows = [['channel', 'version', 'type', 'rollout', 'clients', 'size', 'signed by', 'package']];
    $faults = [];
    $measured = [];
    foreach ($manifest['channels'] as $code => $release) {
        $code = (string)$code;
        $url = $release['url'];
        $measured[$url] = $measured[$url] ?? qu_measure_package($url);
        [$size, $sha256, $fault] = $measured[$url];
        if ($fault === null && $size !== $release['size']) {
            $fault = "is $size bytes, the manifest says {$release['size']}";
        } elseif ($fault === null && $sha256 !== $release['sha256']) {
            $fault = "has SHA-256 $sha256, the manifest says {$release['sha256']}";
        }
        if ($fault !== null) {
            $faults[] = "channel $code: $url $fault";
        }
        $recordFault = qu_record_fault($release, $keys, $allowUnsigned, $signer);
        if ($recordFault !== null) {
            $faults[] = "channel $code: record $recordFault";
        }
        $rows[] = [
            $code . ($code === $manifest['default_channel'] ? ' (default)' : ''),
            $release['version'],
            $release['update_type'] === '2' ? '2 silent' : $release['update_type'],
            $release['rollout'] . ' %',
            qu_client_range($release),
            (string)$release['size'],
            ($recordFault === null ? '' : 'BAD ') . ($signer ?? 'unsigned'),
            ($fault === null ? 'ok ' : 'BAD ') . $url,
        ];
    }
    $widths = [];
    foreach ($rows as $row) {
        foreach ($row as $i => $cell) {
            $widths[$i] = max($widths[$i] ?? 0, strlen($cell));
        }
    }
    foreach ($rows as $row) {
        $cells = [];
        foreach ($row as $i => $cell) {
            $cells[] = str_pad($cell, $widths[$i]);
        }
        echo rtrim(implode('  ', $cells)), "\n";
    }
    foreach ($faults as $fault) {
        echo "release: $fault\n";
    }
    echo $faults ? "NOT ready: fix the faults above\n"
        : "ready: every package matches its size and SHA-256" . ($keys ? ', every record its signature' : '') . "\n";
    return $faults ? 1 : 0;
}

exit(qu_release_check($argv));
