<?php
// Checks a releases manifest before it goes live: the manifest's rules, then every package as the
// client will fetch it (status 200 without a redirect, the size and SHA-256 the manifest states),
// and prints the rollout table. Exit status: 0 all good, 1 a fault, 2 a bad command line.
// Usage: php release_check.php [MANIFEST]   (default: releases.json beside this file)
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

function qu_release_check(array $argv): int
{
    if (count($argv) > 2 || (isset($argv[1]) && $argv[1][0] === '-')) {
        fwrite(STDERR, "usage: php release_check.php [MANIFEST]\n");
        return 2;
    }
    $path = $argv[1] ?? __DIR__ . '/releases.json';
    [$manifest, $errors] = qu_load_manifest($path);
    foreach ($errors as $error) {
        echo "manifest: $error\n";
    }
    if ($manifest === null) {
        return 1;
    }
    $rows = [['channel', 'version', 'type', 'rollout', 'clients', 'size', 'package']];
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
        $rows[] = [
            $code . ($code === $manifest['default_channel'] ? ' (default)' : ''),
            $release['version'],
            $release['update_type'] === '2' ? '2 silent' : $release['update_type'],
            $release['rollout'] . ' %',
            qu_client_range($release),
            (string)$release['size'],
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
        echo "package: $fault\n";
    }
    echo $faults ? "NOT ready: fix the faults above\n" : "ready: every package matches its size and SHA-256\n";
    return $faults ? 1 : 0;
}

exit(qu_release_check($argv));
