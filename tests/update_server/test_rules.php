<?php
// The reference update endpoint's rules, in PHP directly: version order, rollout samples, the
// decision per query, manifest faults and the answer's bytes.
// Usage: php test_rules.php   (exit status 0 when every case passes)
declare(strict_types=1);

require_once __DIR__ . '/../../examples/update_server/lib/answer.php';

$passed = 0;
$failed = 0;
function check(bool $ok, string $what): void
{
    global $passed, $failed;
    $ok ? ++$passed : ++$failed;
    if (!$ok) {
        echo "FAILED: $what\n";
    }
}

// Versions compare as the client compares them.
foreach ([
    ['2.0.51.2511', '2.0.51.2510', 1],
    ['2.0.51.2510', '2.0.51.2510', 0],
    ['2.0.52', '2.0.51.2510', 1],
    ['2.0.52', '2.0.52.0', 0],
    ['2.0.51.2600', '2.0.51.2510', 1],
    ['2.0.51.999', '2.0.51.2510', -1],
    [' 2.0.52', '2.0.52', 0],
    ['v2.0.52', '0.0.0.0', 0],
    ['2.0.x.9', '2.0.0.0', 0],
    ['2.0.52.0.7', '2.0.52', 0],
    ['99999999999.0', '2147483647', 0],
    ['-1.0', '0', -1],
] as [$a, $b, $expected]) {
    check(qu_compare_versions($a, $b) === $expected, "compare $a with $b gives $expected");
}

// Rollout: the admitted share is near the percentage, raising it only adds machines, 0 and 100 are
// exact, and another release draws another sample.
$ids = array_map('strval', range(100000000, 100019999));
$admitted = function (string $version, $percent) use ($ids): array {
    return array_values(array_filter($ids, function (string $mid) use ($version, $percent) {
        return qu_rollout_admits($mid, $version, $percent);
    }));
};
$previous = [];
foreach ([0, 0.5, 5, 25, 50, 75, 100] as $percent) {
    $now = $admitted('2.0.52.0', $percent);
    $share = 100 * count($now) / count($ids);
    check(abs($share - $percent) <= 1.5, "rollout $percent %: admitted $share %");
    check(array_diff($previous, $now) === [], "raising to $percent % keeps every machine admitted before");
    $previous = $now;
}
check(count($admitted('2.0.52.0', 0)) === 0 && count($admitted('2.0.52.0', 100)) === count($ids), 'rollout 0 and 100 are exact');
$both = count(array_intersect($admitted('2.0.52.0', 50), $admitted('2.0.53.0', 50)));
check(abs(100 * $both / count($ids) - 25) <= 2, "two releases at 50 % share a quarter of the machines, not half ($both)");
check($admitted('2.0.52', 30) === $admitted('2.0.52.0', 30), '2.0.52 and 2.0.52.0 are one release for the rollout');

// The decision per query, on a manifest with a default channel and a restricted one.
function release(array $members): array
{
    return $members + ['version' => '2.0.52.0', 'url' => 'http://h/QuarrowSetup.exe', 'sha256' => str_repeat('ab', 32), 'size' => 10];
}
[$manifest, $errors] = qu_check_manifest(['default_channel' => 6000, 'channels' => [
    '6000' => release(['version' => '2.0.52.0']),
    '7001' => release(['version' => '2.0.51.2600', 'min_client' => '2.0.50', 'max_client' => '2.0.51.2500']),
    '7002' => release(['version' => '2.0.53', 'rollout' => 0]),
]]);
check($errors === [], 'the decision fixture is a valid manifest: ' . implode('; ', $errors));
$query = ['aut' => str_repeat('0', 32), 'cid' => '6000', 'mcn' => '0', 'mid' => '123456', 'pmid' => '', 'ver' => '2.0.51.2510',
    'osver' => '', 'osbit' => '', 'iever' => '', 'dispix' => ''];
foreach ([
    'old client' => [[], '2.0.52.0'],
    'current client' => [['ver' => '2.0.52.0'], ''],
    'newer client' => [['ver' => '3'], ''],
    'unknown channel falls back to the default' => [['cid' => '9999'], '2.0.52.0'],
    'negative channel code falls back too' => [['cid' => '-1'], '2.0.52.0'],
    'own channel' => [['cid' => '7001', 'ver' => '2.0.51.2400'], '2.0.51.2600'],
    'below min_client' => [['cid' => '7001', 'ver' => '2.0.49.9'], ''],
    'at min_client' => [['cid' => '7001', 'ver' => '2.0.50'], '2.0.51.2600'],
    'at max_client' => [['cid' => '7001', 'ver' => '2.0.51.2500'], '2.0.51.2600'],
    'above max_client' => [['cid' => '7001', 'ver' => '2.0.51.2510'], ''],
    'rollout 0' => [['cid' => '7002'], ''],
    'empty machine id' => [['mid' => ''], '2.0.52.0'],
    'no machine id' => [['mid' => null], ''],
    'machine id not a number' => [['mid' => '12ab'], ''],
    'machine id with a line end' => [['mid' => "12\n"], ''],
    'machine id as an array' => [['mid' => ['1']], ''],
    'no version' => [['ver' => null], ''],
    'version with text' => [['ver' => '2.0.51.2510beta'], ''],
    'version with a line end' => [['ver' => "2.0.51.2510\n"], ''],
    'version with five numbers' => [['ver' => '2.0.51.2510.1'], ''],
    'version too large' => [['ver' => '2.0.51.99999999999'], ''],
    'empty channel' => [['cid' => ''], ''],
    'channel with text' => [['cid' => '6000x'], ''],
    'empty query' => [null, ''],
] as $what => [$change, $expected]) {
    $q = $change === null ? [] : array_filter(array_merge($query, $change), function ($v) { return $v !== null; });
    $client = qu_read_query($q);
    $release = $client === null ? null : qu_pick_release($manifest, $client);
    check(($release['version'] ?? '') === $expected, "$what: expected \"$expected\", got \"" . ($release['version'] ?? '') . '"');
}

// Records as minisign 0.11 signed them with the test keys: both forms verify in PHP's sodium, any
// change does not, and another key is named.
$fixtures = __DIR__ . '/../client/release_fixtures/';
$signed = file_get_contents($fixtures . 'release.txt');
$keys = [qu_parse_public_key(file_get_contents(__DIR__ . '/../keys/test-release-key-1.pub')),
    qu_parse_public_key(file_get_contents(__DIR__ . '/../keys/test-release-key-2.pub'))];
foreach ([
    'prehashed' => [$signed, 'release.txt.minisig', $keys, null],
    'legacy' => [$signed, 'release.txt.legacy.minisig', $keys, null],
    'changed record' => [str_replace('type=1', 'type=2', $signed), 'release.txt.minisig', $keys, 'does not verify'],
    'key not given' => [$signed, 'release.txt.legacy.minisig', [$keys[0]], 'is by key 475CEE2C4687F0D1'],
] as $what => [$text, $signature, $trusted, $fault]) {
    [, $found] = qu_verify_record_signature($text, file_get_contents($fixtures . $signature), $trusted);
    check($fault === null ? $found === null : strpos((string)$found, $fault) !== false, "signature $what: got \"$found\"");
}
$parsed = qu_parse_record($signed);
check($parsed !== null && $parsed['channels'] === ['6000', '6001'] && $parsed['expires_at'] === 4102444799,
    'the record fixture parses');
check(qu_parse_record(str_replace('2099-12-31', '2099-02-30', $signed)) === null, 'the 30th of February is refused');

// Manifest faults: each is refused with a message naming the member.
$record = "version=2.0.52.0\nurl=http://h/QuarrowSetup.exe\nsha256=" . str_repeat('ab', 32)
    . "\nsize=10\ntype=1\nchannel=*\nexpires=2099-01-01T00:00:00Z\n";
$good = ['default_channel' => '6000', 'channels' => ['6000' => release([])]];
$in = function (array $members) use ($good): array {
    $good['channels']['6000'] = array_merge($good['channels']['6000'], $members);
    return $good;
};
foreach ([
    [['channels' => []] + $good, 'channels:'],
    [['channels' => [release([])]] + $good, 'channels:'],
    [['default_channel' => '7000'] + $good, 'default_channel'],
    [['channels' => ['06000' => release([])]] + $good, '"06000" is not a decimal channel code'],
    [$good + ['chanels' => []], 'unknown member "chanels"'],
    [['charset' => 'NO-SUCH-SET'] + $good, 'charset'],
    [['charset' => 'UTF-16'] + $good, 'charset'],
    [$in(['min_clent' => '2.0']), 'unknown member "min_clent"'],
    [$in(['version' => null]), 'version is missing'],
    [$in(['version' => 'v2']), 'version must be'],
    [$in(['min_client' => '2.0.52', 'max_client' => '2.0.51']), 'min_client is above'],
    [$in(['update_type' => 2.5]), 'update_type'],
    [$in(['url' => 'ftp://h/QuarrowSetup.exe']), 'url must be an http'],
    [$in(['url' => 'http://h/Quarrow Setup.exe']), 'url must be an http'],
    [$in(['url' => 'http://h/QuarrowSetup.exe?v=2']), 'url must not carry a query'],
    [$in(['url' => 'http://h/QuarrowSetup.zip']), 'url must end'],
    [$in(['url' => "http://h/QuarrowSetup.exe\n"]), 'url must be an http'],
    [$in(['sha256' => 'ab']), 'sha256'],
    [$in(['size' => 0]), 'size'],
    [$in(['rollout' => 101]), 'rollout'],
    [$in(['rollout' => '50']), 'rollout'],
    [['charset' => 'ISO-8859-1'] + $in(['notes' => '更新']), 'notes cannot be written'],
    [$in(['record' => $record]), 'record and signature go together'],
    [$in(['record' => "version=2.0.52.0\n", 'signature' => 'x']), 'record is not a release record'],
    [$in(['record' => str_replace('size=10', 'size=11', $record), 'signature' => 'x']), 'another size'],
    [$in(['record' => str_replace('type=1', 'type=2', $record), 'signature' => 'x']), 'another update_type'],
    [$in(['record' => str_replace('channel=*', 'channel=7000', $record), 'signature' => 'x']),
        'record is for channel 7000, not 6000'],
] as $i => [$data, $expected]) {
    [$refused, $errors] = qu_check_manifest($data);
    $text = implode('; ', $errors);
    check($refused === null && strpos($text, $expected) !== false, "manifest fault $i: expected \"$expected\", got \"$text\"");
}
[, $errors] = qu_check_manifest($in(['sha256' => str_repeat('AB', 32), 'update_type' => '2']));
check($errors === [], 'upper-case hash and a textual update type are accepted');
[, $errors] = qu_load_manifest(__DIR__ . '/../../examples/update_server/releases.json');
check($errors === [], 'the example manifest is valid: ' . implode('; ', $errors));

// The answer's bytes: texts in the manifest's charset, raw, with only JSON's own escapes; a GBK
// character whose second byte is a backslash is escaped so the client's reader restores it.
$answer = qu_answer_json(release(['notes' => "更新 乗\n\"x\"\x01", 'update_type' => '2']), 'GBK');
$notes = iconv('UTF-8', 'GBK', '更新 ') . "\x81\\\\" . '\n\"x\"\u0001';
check($answer === '{"version_number":"2.0.52.0","version_explain":"' . $notes . '","update_type":"2",'
    . '"file_32":"http://h/QuarrowSetup.exe","file_32_sha256":"' . str_repeat('ab', 32) . '"}', "GBK answer: $answer");
check(qu_no_update_json() === '{"version_number":"","version_explain":"","update_type":"","file_32":""}', 'the no-update answer');

echo "$passed passed, $failed failed\n";
exit($failed === 0 ? 0 : 1);
