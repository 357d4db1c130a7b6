<?php
// The update check endpoint the client posts to ("/api/check_update.php?" and its query). It keeps
// no state: each request reads the manifest named by QUARROW_RELEASES (default: releases.json
// beside public/) and answers from it. It never shows an error page: a malformed query gets "no
// update"; an unusable manifest gets "no update" with status 500, and its faults go to the log.
declare(strict_types=1);

ini_set('display_errors', '0');
require_once __DIR__ . '/../../lib/answer.php';

header('Content-Type: application/json');
header('Cache-Control: no-store');  // the answer depends on the machine and on the live manifest

function qu_answer(): string
{
    $path = getenv('QUARROW_RELEASES') ?: __DIR__ . '/../../releases.json';
    [$manifest, $errors] = qu_load_manifest($path);
    if ($manifest === null) {
        error_log('update check: manifest refused: ' . implode('; ', $errors));
        http_response_code(500);
        return qu_no_update_json();
    }
    $client = qu_read_query($_GET);
    $release = $client === null ? null : qu_pick_release($manifest, $client);
    return qu_answer_json($release, $manifest['charset']);
}

try {
    echo qu_answer();
} catch (Throwable $e) {
    error_log('update check: ' . $e->getMessage());
    http_response_code(500);
    echo qu_no_update_json();
}
